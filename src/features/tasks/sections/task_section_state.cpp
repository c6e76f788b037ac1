/*
 * Connects a section to the signed-in user and to its task, and passes each change on to the
 * subclass. It needs both a container and a task id, which may arrive in either order; whichever
 * comes second starts the subscriptions. A new task id starts them afresh.
 */
#include "features/tasks/sections/task_section_state.h"

#include "features/tasks/providers/task_detail_providers.h"
#include "providers/current_user.h"
#include "views/provider_watch.h"

#include <QPointer>
#include <QQmlEngine>

namespace kv {

TaskSectionState::TaskSectionState(QObject *parent) : QObject(parent) {}

void TaskSectionState::componentComplete()
{
    ProviderScope *scope = ProviderWatch::scopeOf(qmlEngine(this));
    attach(scope ? &scope->container() : nullptr);
}

void TaskSectionState::attach(ProviderContainer *container)
{
    // The first container is kept; later calls change nothing.
    if (!container || m_container)
        return;
    m_container = container;
    subscribe();
}

void TaskSectionState::setTaskId(const QString &id)
{
    if (id == m_taskId)
        return;
    m_taskId = id;
    Q_EMIT taskIdChanged();
    subscribe();
}

void TaskSectionState::subscribe()
{
    if (!m_container || m_taskId.isEmpty())
        return;
    // Lets go of the previous task's subscriptions before listening for the new id.
    m_subs.clear();
    QPointer<TaskSectionState> self(this);
    const auto me = m_container->read(currentUserIdProvider);
    // Read directly so that the user is known before any listener reports. An empty string stands
    // for nobody and `me()` turns it into none.
    m_me = me ? *me : QString();
    m_subs.push_back(m_container->listen<QString>(currentUserIdProvider, [this, self](const std::shared_ptr<QString> &me) {
        if (!self)
            return;
        m_me = me ? *me : QString();
        inputsChanged();
    }));
    m_subs.push_back(m_container->listen<std::optional<Task>>(taskByIdProvider(m_taskId), [this, self](const auto &t) {
        if (!self)
            return;
        m_task = t ? *t : std::nullopt;
        inputsChanged();
    }, true));
    listenMore(m_subs);
    inputsChanged();
}

} // namespace kv
