/*
 * Keeps the editable side of a share form: the picked people, the role, the notice switch and the
 * picker's visibility. The awaited sheet and the inline picker both end in setPicked, which
 * replaces the whole list, while removals go through removePickedIds. The summary line of a
 * finished share is built here as well.
 */
#include "features/documents/share/share_form_state.h"

#include "features/documents/share/employee_picker_model.h"

#include <QPointer>

namespace kv {

// The first part stands even at zero, the others only when they apply. 3 granted, 1 skipped as
// existing and 2 failures give "Đã chia sẻ cho 3 người · 1 đã có quyền · 2 lỗi".
QString shareSummaryText(const ShareSummary &s)
{
    QStringList parts{QStringLiteral("Đã chia sẻ cho ") + QString::number(s.granted) + QStringLiteral(" người")};
    if (s.skippedExisting >= 1)
        parts << QString::number(s.skippedExisting) + QStringLiteral(" đã có quyền");
    if (s.skippedNoEmail >= 1)
        parts << QString::number(s.skippedNoEmail) + QStringLiteral(" thiếu email");
    if (s.anyNotified)
        parts << QStringLiteral("Google đã gửi mail mời đăng ký");
    if (!s.failures.isEmpty())
        parts << QString::number(s.failures.size()) + QStringLiteral(" lỗi");
    return parts.join(QStringLiteral(" · "));
}

ShareFormState::ShareFormState(QObject *parent) : QObject(parent) {}

QStringList ShareFormState::pickedIds() const
{
    QStringList out;
    for (const DirectoryEmployee &e : m_picked)
        out.append(e.id);
    return out;
}

QStringList ShareFormState::pickedNames() const
{
    QStringList out;
    for (const DirectoryEmployee &e : m_picked)
        out.append(e.name);
    return out;
}

void ShareFormState::setPicked(QList<DirectoryEmployee> people)
{
    m_picked = std::move(people);
    Q_EMIT pickedChanged();
}

void ShareFormState::setRole(const QString &role)
{
    // An unknown role falls back to reader, so m_role holds one of these three values.
    const QString r = role == QLatin1String("writer") || role == QLatin1String("commenter") ? role : QStringLiteral("reader");
    if (r == m_role)
        return;
    m_role = r;
    Q_EMIT roleChanged();
}

void ShareFormState::setNotify(bool on)
{
    if (on == m_notify)
        return;
    m_notify = on;
    Q_EMIT notifyChanged();
}

void ShareFormState::setInlinePicker(bool on)
{
    if (on == m_inlinePicker)
        return;
    m_inlinePicker = on;
    Q_EMIT inlinePickerChanged();
}

void ShareFormState::setSharing(bool on)
{
    if (on == m_sharing)
        return;
    m_sharing = on;
    Q_EMIT sharingChanged();
}

void ShareFormState::say(const QString &message, bool error)
{
    if (toast)
        toast(message, error);
}

void ShareFormState::removePicked(const QString &id)
{
    removePickedIds({id});
}

void ShareFormState::removePickedIds(const QStringList &ids)
{
    const qsizetype before = m_picked.size();
    // Ids that are not picked are ignored, so an unchanged size means nothing was removed and no
    // signal is due.
    m_picked.removeIf([&](const DirectoryEmployee &e) { return ids.contains(e.id); });
    if (m_picked.size() != before)
        Q_EMIT pickedChanged();
}

ShareFormState::Run ShareFormState::snapshot() const
{
    return Run{pickedIds(), m_role, m_notify};
}

void ShareFormState::openPicker(bool wide)
{
    openPickerTask(wide);
}

QCoro::Task<> ShareFormState::openPickerTask(bool wide)
{
    // Without a pickPeople seam a narrow window gets the inline picker too.
    if (wide || !pickPeople) {
        setInlinePicker(true);
        co_return;
    }
    QPointer self(this);
    const std::optional<QList<DirectoryEmployee>> chosen = co_await pickPeople(alreadyGrantedIds(), pickedIds());
    // The form may have been destroyed during the wait, so self is tested before the member. No
    // answer keeps the picked people; an empty list clears them.
    if (!self || m_closed || !chosen)
        co_return;
    setPicked(*chosen);
}

void ShareFormState::pickerDone(EmployeePickerModel *picker)
{
    if (picker)
        setPicked(picker->chosen());
    setInlinePicker(false);
}

} // namespace kv
