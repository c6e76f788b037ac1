/*
 * Keeps one owner number, a saving flag and a callback for the chrome's save button; a form sets
 * all three together, and they are cleared only for the number that published last.
 */
#include "features/tasks/form/task_form_header.h"

namespace kv {

void TaskFormHeaderNotifier::publish(quint64 owner, bool saving, std::function<void()> onSave)
{
    if (m_owner == owner && m_saving == saving)
        return;
    m_owner = owner;
    m_saving = saving;
    m_onSave = saving ? std::function<void()>() : std::move(onSave);
    Q_EMIT changed();
}

void TaskFormHeaderNotifier::clearIfOwnedBy(quint64 owner)
{
    if (m_owner == 0 || m_owner != owner)
        return;
    m_owner = 0;
    m_saving = false;
    m_onSave = nullptr;
    Q_EMIT changed();
}

void TaskFormHeaderNotifier::save()
{
    if (m_saving || !m_onSave)
        return;
    // The copy keeps the callable alive: starting a save publishes again with the saving flag set,
    // which empties m_onSave while this call is still running.
    const std::function<void()> run = m_onSave;
    run();
}

const Provider<TaskFormHeaderNotifier> taskFormHeaderProvider{
    QStringLiteral("taskFormHeaderProvider"), [](Ref &) { return std::make_shared<TaskFormHeaderNotifier>(); },
    ProviderLifetime::KeepAlive};

} // namespace kv
