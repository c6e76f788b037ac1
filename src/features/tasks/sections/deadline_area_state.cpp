/*
 * Drives the deadline blocks of a task: what each shows is derived from the task, the current user
 * and the deadline acknowledgements, and each button runs a coroutine that calls the task actions
 * and ends in a toast. Changed inputs pass through inputsChanged(), which works out the pending
 * extension again and tells the views. The public calls check that the action is allowed and then
 * start a private run method, which relies on those checks. Three busy marks, one each for banner,
 * commitment and reminders, keep the blocks independent of each other. Since the area can be
 * deleted during any wait, the coroutines hold a QPointer to it and test that before touching
 * members again.
 */
#include "features/tasks/sections/deadline_area_state.h"

#include "features/tasks/actions/task_actions.h"
#include "features/tasks/providers/deadline_ack_providers.h"
#include "features/tasks/sections/property_changes.h"
#include "widgets/state_sheet.h"
#include "widgets/toast_controller.h"

#include <QPointer>
#include <QVariantMap>

namespace kv {

using namespace Qt::Literals::StringLiterals;

void showDeadlineToast(const DeadlineToast &toast)
{
    ToastController *t = ToastController::instance();
    switch (toast.kind) {
    case DeadlineToast::Success:
        t->showAppSuccess(toast.text);
        return;
    case DeadlineToast::Info:
        t->showAppInfo(toast.text);
        return;
    case DeadlineToast::Error:
        t->showAppError(toast.text);
        return;
    }
}

TaskDeadlineArea::TaskDeadlineArea(QObject *parent) : TaskSectionState(parent) {}

void TaskDeadlineArea::listenMore(std::vector<ProviderSubscription> &subs)
{
    QPointer<TaskDeadlineArea> self(this);
    subs.push_back(container()->listen<DeadlineAcksValue>(taskDeadlineAcksProvider(taskId()), [this, self](const auto &v) {
        if (!self)
            return;
        // A missing value, or one without data, counts as no acknowledgements. confirmed() reads
        // m_acks and is announced by changed(), hence the call to inputsChanged() after the
        // assignment.
        m_acks = v && v->hasValue() ? v->value() : QList<DeadlineAck>{};
        inputsChanged();
    }, true));
}

void TaskDeadlineArea::inputsChanged()
{
    // Recomputed from scratch each time, so the banner disappears as soon as the task no longer
    // carries a pending extension or there is no task value.
    m_pending = taskValue() ? pendingExtension(*taskValue()) : std::nullopt;
    Q_EMIT changed();
}

QString TaskDeadlineArea::requestLine() const
{
    return m_pending ? extensionRequestLine(*m_pending, me()) : QString();
}

QString TaskDeadlineArea::reasonLine() const
{
    const QString reason = m_pending ? m_pending->reason.value_or(QString()).trimmed() : QString();
    // The reason is trimmed first, so one made of spaces gives no line rather than a bare label.
    return reason.isEmpty() ? QString() : u"Lý do: "_s + reason;
}

int TaskDeadlineArea::bannerRole() const
{
    const auto id = me();
    // Ownership is tested before authorship: an owner who made the request is Owner, so decide()
    // is open to them while change() and cancel() are not.
    if (taskValue() && id && taskValue()->isOneOfOwners(*id))
        return Owner;
    if (m_pending && id && *id == m_pending->requestedBy)
        return Requester;
    return Other;
}

bool TaskDeadlineArea::showCommit() const
{
    if (!taskValue())
        return false;
    const Task &t = *taskValue();
    return shouldShowDeadlineCommit(idsOf(t.assigneeList()), t.dueDate().has_value(), m_pending.has_value(), t.isOpen(),
                                    t.ownerIds(), me());
}

QVariantList TaskDeadlineArea::confirmed() const
{
    QVariantList out;
    // A commitment is to a due date, so without one nobody is listed, whatever m_acks holds.
    if (!taskValue() || !taskValue()->dueDate())
        return out;
    for (const MiniProfile &p : confirmedAssignees(*taskValue(), m_acks))
        out.append(QVariantMap{{u"name"_s, p.displayName()}, {u"avatar"_s, p.avatarUrl().value_or(QString())}});
    return out;
}

bool TaskDeadlineArea::showRemind() const
{
    return taskValue() && showsRemind(*taskValue(), me());
}

void TaskDeadlineArea::setBannerRunning(const QString &what)
{
    // Setting the same value emits nothing. The three busy setters share runningChanged(), so one
    // signal makes views read all three properties again.
    if (what == m_bannerRunning)
        return;
    m_bannerRunning = what;
    Q_EMIT runningChanged();
}

void TaskDeadlineArea::setCommitBusy(bool busy)
{
    if (busy == m_commitBusy)
        return;
    m_commitBusy = busy;
    Q_EMIT runningChanged();
}

void TaskDeadlineArea::setRemindBusy(bool busy)
{
    if (busy == m_remindBusy)
        return;
    m_remindBusy = busy;
    Q_EMIT runningChanged();
}

// ---- the banner ----

void TaskDeadlineArea::decide(bool approve)
{
    // Checked here as well as in the view, since runDecide() dereferences m_pending and
    // container() without testing them.
    if (!m_bannerRunning.isEmpty() || !m_pending || !container() || bannerRole() != Owner)
        return;
    runDecide(approve);
}

QCoro::Task<> TaskDeadlineArea::runDecide(bool approve)
{
    QPointer<TaskDeadlineArea> self(this);
    // Copied before the wait: by the time the answer arrives, inputsChanged() may have cleared or
    // replaced m_pending, and the toast must name the due date that was decided on.
    const std::optional<QDateTime> newDue = m_pending->newDue;
    const auto actions = container()->read(taskActionsProvider);
    setBannerRunning(approve ? u"approve"_s : u"reject"_s);
    QCoro::Task<QString> call = actions->decideExtension(taskId(), approve, QString());
    const QString code = co_await std::move(call);
    // If the area is gone the answer is dropped, with no toast.
    if (!self)
        co_return;
    self->setBannerRunning({});
    showDeadlineToast(decideToast(code, approve, newDue));
}

QCoro::Task<std::optional<ExtensionRequest>> TaskDeadlineArea::askForExtension()
{
    ExtensionRequestSheet *sheet = extensionRequestSheet();
    // Without a sheet to show, the result is the same as no request, and both callers then stop
    // quietly.
    if (!sheet)
        co_return std::nullopt;
    const std::optional<QDateTime> due = taskValue() ? taskValue()->dueDate() : std::nullopt;
    QCoro::Task<std::optional<ExtensionRequest>> shown = sheet->show(this, due);
    co_return co_await std::move(shown);
}

void TaskDeadlineArea::change()
{
    if (!m_bannerRunning.isEmpty() || !m_pending || !container() || bannerRole() != Requester)
        return;
    runChange();
}

QCoro::Task<> TaskDeadlineArea::runChange()
{
    QPointer<TaskDeadlineArea> self(this);
    QCoro::Task<std::optional<ExtensionRequest>> asking = askForExtension();
    const std::optional<ExtensionRequest> request = co_await std::move(asking);
    // The sheet can stay open for long and m_bannerRunning is still empty meanwhile, so the checks
    // from change() no longer hold for certain. The pending request may have been decided, or a
    // cancel may be running; in either case the new request isn't sent.
    if (!self || !request || !self->m_pending || !self->m_bannerRunning.isEmpty() || !self->container())
        co_return;
    const auto actions = self->container()->read(taskActionsProvider);
    // Marked from here on, not while the sheet is open, so dismissing the sheet needs no reset.
    self->setBannerRunning(u"change"_s);
    QCoro::Task<QString> call = actions->requestExtension(self->taskId(), request->newDue, request->reason, QString());
    const QString code = co_await std::move(call);
    if (!self)
        co_return;
    self->setBannerRunning({});
    showDeadlineToast(changeToast(code));
}

void TaskDeadlineArea::cancel()
{
    if (!m_bannerRunning.isEmpty() || !m_pending || !container() || bannerRole() != Requester)
        return;
    runCancel();
}

QCoro::Task<> TaskDeadlineArea::runCancel()
{
    QPointer<TaskDeadlineArea> self(this);
    const auto actions = container()->read(taskActionsProvider);
    setBannerRunning(u"cancel"_s);
    QCoro::Task<QString> call = actions->cancelExtension(taskId());
    const QString code = co_await std::move(call);
    if (!self)
        co_return;
    self->setBannerRunning({});
    showDeadlineToast(cancelToast(code));
}

// ---- the commitment section ----

void TaskDeadlineArea::confirm()
{
    if (m_commitBusy || !container() || !showCommit())
        return;
    runConfirm();
}

QCoro::Task<> TaskDeadlineArea::runConfirm()
{
    QPointer<TaskDeadlineArea> self(this);
    // Kept from before the wait, so that the acknowledgements dropped below are those of the task
    // that was confirmed, even if taskId() has changed since.
    const QString id = taskId();
    const auto actions = container()->read(taskActionsProvider);
    setCommitBusy(true);
    QCoro::Task<QString> call = actions->confirmDeadline(id, QString(), false);
    const QString code = co_await std::move(call);
    if (!self)
        co_return;
    self->setCommitBusy(false);
    // Only "ok" makes the cached acknowledgements stale. Invalidating them lets the subscription
    // from listenMore() bring the new commitment into m_acks; other codes just give their toast.
    if (code == u"ok" && self->container())
        self->container()->invalidate(taskDeadlineAcksProvider(id));
    showDeadlineToast(confirmToast(code));
}

void TaskDeadlineArea::requestExtension()
{
    if (m_commitBusy || !container() || !showCommit())
        return;
    runRequest();
}

QCoro::Task<> TaskDeadlineArea::runRequest()
{
    QPointer<TaskDeadlineArea> self(this);
    QCoro::Task<std::optional<ExtensionRequest>> asking = askForExtension();
    const std::optional<ExtensionRequest> request = co_await std::move(asking);
    // Tested again after the sheet because m_commitBusy wasn't set while it was open, so a
    // confirm() may have started in between. Unlike runChange(), this needs no pending request.
    if (!self || !request || self->m_commitBusy || !self->container())
        co_return;
    const auto actions = self->container()->read(taskActionsProvider);
    self->setCommitBusy(true);
    QCoro::Task<QString> call = actions->requestExtension(self->taskId(), request->newDue, request->reason, QString());
    const QString code = co_await std::move(call);
    if (!self)
        co_return;
    self->setCommitBusy(false);
    showDeadlineToast(requestToast(code));
}

// ---- reminders ----

void TaskDeadlineArea::remind()
{
    if (m_remindBusy || !container() || !showRemind())
        return;
    runRemind();
}

QCoro::Task<> TaskDeadlineArea::runRemind()
{
    QPointer<TaskDeadlineArea> self(this);
    // taskValue() is dereferenced untested: remind() has just required showRemind(), which is
    // false without a task value.
    const QList<MiniProfile> members = remindableMembers(*taskValue());
    // Set before the sheet opens, so a second remind() can't open another one while the first is
    // still waiting.
    setRemindBusy(true);
    QList<MiniProfile> chosen;
    if (members.size() == 1) {
        chosen = members;
    } else {
        // The choice has no parent and is shown with CallerKeeps, so this coroutine deletes it
        // once the sheet has closed. The guard covers the case that it's destroyed earlier.
        auto *choice = new RemindChoiceState(members);
        QPointer<RemindChoiceState> guard(choice);
        QVariantMap options{{u"dialogMaxHeight"_s, 480}, {u"showDragHandle"_s, true}};
        const QUrl body(u"qrc:/Kestrovane/Tasks/sections/RemindMembersSheet.qml"_s);
        QCoro::Task<QVariant> showing = showStateSheet(this, body, choice, options, SheetState::CallerKeeps);
        const QVariant answer = co_await std::move(showing);
        if (guard) {
            // Any other answer leaves chosen empty, which ends the run below without a call or a
            // toast.
            if (answer.toBool())
                chosen = guard->chosen();
            guard->deleteLater();
        }
    }
    if (!self)
        co_return;
    // Must be cleared before remindMembers(), which returns at once while the mark is set and then
    // sets it itself. Nothing is awaited in between.
    self->setRemindBusy(false);
    if (chosen.isEmpty())
        co_return;
    QCoro::Task<> sending = self->remindMembers(chosen);
    co_await std::move(sending);
}

QCoro::Task<> TaskDeadlineArea::remindMembers(QList<MiniProfile> members)
{
    if (m_remindBusy || !container() || members.isEmpty())
        co_return;
    QPointer<TaskDeadlineArea> self(this);
    // Read once, so all reminders of this run go to the same task even if the area changes during
    // a wait.
    const QString id = taskId();
    const auto actions = container()->read(taskActionsProvider);
    setRemindBusy(true);
    QList<ReminderAnswer> answers;
    for (const MiniProfile &m : members) {
        // A member without an id can't be addressed and gets no answer, but still counts in the
        // total given to remindToast(): three members with one lacking an id give two answers and
        // a total of 3.
        if (!m.id())
            continue;
        QCoro::Task<QString> call = actions->remindMember(id, *m.id());
        const QString code = co_await std::move(call);
        answers.append({m.displayName(), code});
        // Once the area is gone the loop ends here: members not yet reached get no reminder, and
        // no toast appears.
        if (!self)
            co_return;
    }
    self->setRemindBusy(false);
    showDeadlineToast(remindToast(answers, int(members.size())));
}

// ---- the reminder choice ----

RemindChoiceState::RemindChoiceState(QList<MiniProfile> members, QObject *parent)
    : QObject(parent), m_members(std::move(members))
{
}

QVariantList RemindChoiceState::members() const
{
    QVariantList out;
    for (const MiniProfile &m : m_members) {
        const QString id = m.id().value_or(QString());
        // The selected flag is part of each row, which is why members is announced by
        // selectionChanged() although the people themselves stay the same.
        out.append(QVariantMap{{u"id"_s, id},
                               {u"name"_s, m.displayName()},
                               {u"avatar"_s, m.avatarUrl().value_or(QString())},
                               {u"selected"_s, m_selected.contains(id)}});
    }
    return out;
}

bool RemindChoiceState::allSelected() const
{
    for (const MiniProfile &m : m_members)
        if (!m_selected.contains(m.id().value_or(QString())))
            return false;
    // The loop finds nothing missing in an empty list, so that case is answered here: no members
    // means not all selected, and the text stays on "select all".
    return !m_members.isEmpty();
}

QString RemindChoiceState::selectAllText() const
{
    return allSelected() ? u"Bỏ chọn hết"_s : u"Chọn tất cả"_s;
}

QString RemindChoiceState::buttonText() const
{
    return remindButtonText(int(m_selected.size()));
}

QList<MiniProfile> RemindChoiceState::chosen() const
{
    QList<MiniProfile> out;
    // Walks the members rather than the set, because a QSet keeps no order and reminders go out in
    // the order returned here.
    for (const MiniProfile &m : m_members)
        if (m_selected.contains(m.id().value_or(QString())))
            out.append(m);
    return out;
}

// The id isn't checked against the members, so it has to come from a row of members(). An unknown
// one would count in buttonText() and canSend() yet never appear in chosen().
void RemindChoiceState::toggle(const QString &id)
{
    if (m_selected.contains(id))
        m_selected.remove(id);
    else
        m_selected.insert(id);
    Q_EMIT selectionChanged();
}

void RemindChoiceState::toggleAll()
{
    // A partial selection is completed, not cleared: with 1 of 3 selected, the first call selects
    // all 3 and the next one clears them. Inserting an id already in the set changes nothing.
    if (allSelected()) {
        m_selected.clear();
    } else {
        for (const MiniProfile &m : m_members)
            m_selected.insert(m.id().value_or(QString()));
    }
    Q_EMIT selectionChanged();
}

} // namespace kv
