/*
 * Supplies the values shown on a task's properties card and runs the edits of its due, members and
 * owners. A tap handler checks the rights and the busy flag, a run coroutine opens the picker, and
 * an apply coroutine compares the answer with the task, builds the change detail and writes. The
 * busy flag is up while the picker is open, down when it closes, and up again during the write.
 * The card can be destroyed during any of these waits, so the coroutines hold a QPointer to it and
 * test that before they touch the card again.
 */
#include "features/tasks/sections/properties_card_state.h"

#include "features/tasks/actions/task_actions.h"
#include "features/tasks/messages/task_invite_message.h"
#include "features/tasks/sections/member_picker_state.h"
#include "features/tasks/sections/property_changes.h"
#include "widgets/state_sheet.h"
#include "providers/profiles_providers.h"
#include "utils/minute_tick.h"
#include "utils/text/formatters.h"
#include "widgets/app_calendar/date_pickers.h"
#include "widgets/toast_controller.h"

#include <QPointer>
#include <QVariantMap>

namespace kv {

using namespace Qt::Literals::StringLiterals;

namespace {

// Takes at most `max` people from the front, in list order. A missing avatar becomes an empty
// string, so the key is present in every entry.
QVariantList stackOf(const QList<MiniProfile> &people, int max)
{
    QVariantList out;
    for (qsizetype i = 0; i < people.size() && i < max; ++i)
        out.append(QVariantMap{{u"name"_s, people.at(i).displayName()},
                               {u"avatar"_s, people.at(i).avatarUrl().value_or(QString())}});
    return out;
}

// Reads the error, so it must only be called with a result that is not ok.
void failed(const Result<void> &r)
{
    ToastController::instance()->showAppError(u"Cập nhật thất bại: "_s + r.error().toString());
}

} // namespace

TaskPropertiesCard::TaskPropertiesCard(QObject *parent) : TaskSectionState(parent)
{
    // Becoming overdue changes nothing in the task itself, so without this tick the card would go
    // on showing the old state. Cards without a due skip the refresh.
    connect(&MinuteTick::instance(), &MinuteTick::ticked, this, [this] {
        if (hasDue())
            Q_EMIT changed(); // "overdue" follows the clock
    });
}

void TaskPropertiesCard::listenMore(std::vector<ProviderSubscription> &subs)
{
    subs.push_back(container()->listen<AsyncValue<QList<Profile>>>(allProfilesProvider, {}, true));
}

QString TaskPropertiesCard::status() const
{
    // Until the task is there, the card reads as in progress.
    return taskValue() ? TaskStatus::normalize(taskValue()->status()) : TaskStatus::kInProgress;
}

QString TaskPropertiesCard::priority() const
{
    return taskValue() ? taskValue()->priority() : QString();
}

bool TaskPropertiesCard::canEditDue() const
{
    return taskValue() && mayChangeDueAndOwners(*taskValue(), me());
}

bool TaskPropertiesCard::canEditMembers() const
{
    return taskValue() && mayChangeMembers(*taskValue(), me());
}

bool TaskPropertiesCard::canEditOwners() const
{
    // The right alone is not enough: while the owners row is hidden, the owners cannot be edited
    // from here.
    return canEditDue() && showOwners();
}

bool TaskPropertiesCard::hasDue() const
{
    return taskValue() && taskValue()->dueDate().has_value();
}

QString TaskPropertiesCard::dueText() const
{
    return hasDue() ? Formatters::dateTime(*taskValue()->dueDate()) : QString();
}

bool TaskPropertiesCard::overdue() const
{
    return taskValue() && taskValue()->isOverdue();
}

QVariantList TaskPropertiesCard::members() const
{
    return taskValue() ? stackOf(taskValue()->assigneeList(), kStacked) : QVariantList();
}

int TaskPropertiesCard::extraMembers() const
{
    // Seven members give 2, and five or fewer give 0. The conversion to int comes before the
    // subtraction, so a short list goes below zero and is clamped.
    return taskValue() ? std::max<int>(0, int(taskValue()->assigneeList().size()) - kStacked) : 0;
}

bool TaskPropertiesCard::showAddMember() const
{
    // The button still shows at exactly five members; at six it gives way and extraMembers() is 1.
    // canEditMembers() is false without a task, which is what allows the dereference after it.
    return canEditMembers() && taskValue()->assigneeList().size() <= kStacked;
}

bool TaskPropertiesCard::hasCreator() const
{
    return taskValue() && taskValue()->creator().has_value();
}

QString TaskPropertiesCard::creatorName() const
{
    return hasCreator() ? taskValue()->creator()->displayName() : QString();
}

QString TaskPropertiesCard::creatorAvatar() const
{
    return hasCreator() ? taskValue()->creator()->avatarUrl().value_or(QString()) : QString();
}

bool TaskPropertiesCard::showOwners() const
{
    return taskValue() && showsOwnersRow(*taskValue());
}

QVariantList TaskPropertiesCard::owners() const
{
    return taskValue() ? stackOf(taskValue()->ownerList(), kStacked) : QVariantList();
}

QString TaskPropertiesCard::ownerNames() const
{
    if (!taskValue())
        return {};
    QStringList names;
    const QList<MiniProfile> owners = taskValue()->ownerList();
    // Stops at the same limit as owners(), so the names match the avatars and extraOwners() counts
    // the rest.
    for (qsizetype i = 0; i < owners.size() && i < kStacked; ++i)
        names.append(owners.at(i).displayName());
    return names.join(u", "_s);
}

int TaskPropertiesCard::extraOwners() const
{
    return taskValue() ? std::max<int>(0, int(taskValue()->ownerList().size()) - kStacked) : 0;
}

bool TaskPropertiesCard::showAddOwner() const
{
    return canEditDue() && taskValue()->ownerList().size() <= kStacked;
}

void TaskPropertiesCard::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
}

// Does not wait for the directory: while the profiles have no value the list is empty, and a
// picker opened then offers nobody.
QList<Profile> TaskPropertiesCard::candidates() const
{
    QList<Profile> out;
    if (!container())
        return out;
    if (const auto all = container()->read(allProfilesProvider); all && all->hasValue())
        for (const Profile &p : all->value())
            if (!p.isBot() && !p.isDisabled())
                out.append(p);
    return out;
}

void TaskPropertiesCard::pickDue()
{
    // The busy test keeps a second picker or write from starting while one is running; the other
    // two handlers do the same.
    if (canEditDue() && !m_busy)
        runPickDue();
}

void TaskPropertiesCard::manageMembers()
{
    if (canEditMembers() && !m_busy)
        runManage(false);
}

void TaskPropertiesCard::manageOwners()
{
    if (canEditOwners() && !m_busy)
        runManage(true);
}

QCoro::Task<> TaskPropertiesCard::runPickDue()
{
    QPointer<TaskPropertiesCard> self(this);
    QQuickItem *item = nearestItem(this);
    if (!item)
        co_return;
    // Relies on pickDue(), whose canEditDue() has just established that there is a task.
    const std::optional<QDateTime> current = taskValue()->dueDate();
    setBusy(true);
    QCoro::Task<DatePickResult> picking = DatePickers::instance()->ruvaDatePicker(item, current);
    const DatePickResult picked = co_await std::move(picking);
    if (!self)
        co_return;
    // Lowered before applyDue(), which raises it again only if it writes. Its early returns thus
    // leave the card usable.
    self->setBusy(false);
    QCoro::Task<> applying = self->applyDue(picked);
    co_await std::move(applying);
}

QCoro::Task<> TaskPropertiesCard::runManage(bool owners)
{
    QPointer<TaskPropertiesCard> self(this);
    // The current ids seed the picker in their order. As in runPickDue(), the handler's check has
    // established that there is a task.
    const QStringList current = owners ? idsOf(taskValue()->ownerList()) : idsOf(taskValue()->assigneeList());
    QString title = owners ? u"Chọn người giao việc"_s : u"Chọn thành viên"_s;
    // Has no parent and is kept by this coroutine, since the selection is read after the sheet has
    // closed.
    auto *picker = new MemberPickerState(candidates(), current, title);
    QPointer<MemberPickerState> guard(picker);
    setBusy(true);
    QVariantMap options{{u"isScrollControlled"_s, true}};
    const QUrl body(u"qrc:/Kestrovane/Tasks/sections/MemberPickerSheet.qml"_s);
    QCoro::Task<QVariant> showing = showStateSheet(this, body, picker, options, SheetState::CallerKeeps);
    const QVariant answer = co_await std::move(showing);
    QStringList chosen;
    // Needs both a true answer and a living picker; a dismissed sheet must not be taken for an
    // empty selection.
    const bool done = answer.toBool() && guard;
    // Runs before the test of the card, so the picker is deleted even when the card is gone.
    if (guard) {
        chosen = guard->selected();
        guard->deleteLater();
    }
    if (!self)
        co_return;
    self->setBusy(false);
    if (!done)
        co_return;
    QCoro::Task<> applying = owners ? self->applyOwners(chosen) : self->applyMembers(chosen);
    co_await std::move(applying);
}

QCoro::Task<> TaskPropertiesCard::applyDue(DatePickResult picked)
{
    // Checked again because the task or the container may have gone while the picker was open.
    if (picked.isNone() || !taskValue() || !container())
        co_return;
    const std::optional<QDateTime> current = taskValue()->dueDate();
    // Clearing wins over any date in the answer and writes "no due".
    const std::optional<QDateTime> chosen = picked.cleared ? std::nullopt : picked.date;
    const std::optional<QString> detail = dueChangeDetail(current, chosen);
    // No detail means there is no change to record, and the edit ends without a write.
    if (!detail)
        co_return;
    QPointer<TaskPropertiesCard> self(this);
    const auto actions = container()->read(taskActionsProvider);
    setBusy(true);
    QCoro::Task<Result<void>> write = actions->updateDueDate(taskId(), chosen, *detail);
    const Result<void> r = co_await std::move(write);
    // The write has been made by now; without the card its outcome is simply not shown.
    if (!self)
        co_return;
    self->setBusy(false);
    if (!r.ok())
        failed(r);
}

QCoro::Task<> TaskPropertiesCard::applyMembers(QStringList chosen)
{
    if (!taskValue() || !container())
        co_return;
    // A copy, because the invitations below need the due, priority, id and title after the wait,
    // when the card may no longer exist.
    const Task task = *taskValue();
    const QStringList current = idsOf(task.assigneeList());
    if (samePeople(current, chosen))
        co_return;
    const QString detail = peopleChangeDetail(current, chosen, candidates());
    // Worked out before the write, since me() belongs to the card and cannot be asked once the
    // card is gone.
    const QStringList invited = invitedMembers(current, chosen, me());
    QPointer<TaskPropertiesCard> self(this);
    const auto actions = container()->read(taskActionsProvider);
    setBusy(true);
    QCoro::Task<Result<void>> write = actions->updateAssignees(taskId(), chosen, detail);
    const Result<void> r = co_await std::move(write);
    // Unlike the other two edits, this one does not stop when the card is gone: the members have
    // been changed, and the new ones must still be invited.
    if (self)
        self->setBusy(false);
    if (!r.ok()) {
        // A failed write invites nobody, and its toast appears only while the card exists.
        if (self)
            failed(r);
        co_return;
    }
    if (invited.isEmpty())
        co_return;
    TaskInviteOptions options;
    options.added = true;
    // Invitations go out without waiting; the card does not follow them.
    QCoro::Task<int> inviting = sendTaskInviteMessages(task.dueDate(), task.priority(), invited, task.id(), task.title(), options);
    Q_UNUSED(inviting);
}

QCoro::Task<> TaskPropertiesCard::applyOwners(QStringList chosen)
{
    if (!taskValue() || !container())
        co_return;
    // Tested before the comparison, so unpicking every owner gives this message and never reaches
    // the write.
    if (chosen.isEmpty()) {
        ToastController::instance()->showAppInfo(u"Phải có ít nhất một người giao việc"_s);
        co_return;
    }
    const QStringList current = idsOf(taskValue()->ownerList());
    // Confirming the picker with the same people writes nothing.
    if (samePeople(current, chosen))
        co_return;
    const QString detail = peopleChangeDetail(current, chosen, candidates());
    QPointer<TaskPropertiesCard> self(this);
    const auto actions = container()->read(taskActionsProvider);
    setBusy(true);
    QCoro::Task<Result<void>> write = actions->updateOwners(taskId(), chosen, detail);
    const Result<void> r = co_await std::move(write);
    if (!self)
        co_return;
    self->setBusy(false);
    if (!r.ok())
        failed(r);
}

} // namespace kv
