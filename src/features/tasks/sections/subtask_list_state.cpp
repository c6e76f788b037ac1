/*
 * Keeps a task's subtasks sorted, serves them to QML as row maps, and runs the actions a user
 * takes on a row. Provider updates replace the stored items and emit the one signal that makes QML
 * read the properties again. Actions look the row up by id, and status, claim and delete also
 * check its controls again before they write. Writes are coroutines that may outlast the list, so
 * they hold a guarded pointer to it and check that after waiting. Editing takes two calls: one
 * hands out an editor filled from the row, the other takes its result and releases it.
 */
#include "features/tasks/sections/subtask_list_state.h"

#include "features/tasks/actions/task_actions.h"
#include "features/tasks/detail/task_detail_texts.h"
#include "features/tasks/form/people_models.h"
#include "features/tasks/form/subtask_editor_state.h"
#include "features/tasks/providers/task_detail_providers.h"
#include "features/tasks/sections/subtask_rows.h"
#include "providers/profiles_providers.h"
#include "utils/minute_tick.h"
#include "utils/text/formatters.h"
#include "widgets/dialog_controller.h"
#include "widgets/toast_controller.h"

#include <QPointer>
#include <algorithm>
#include <QVariantMap>

namespace kv {

using namespace Qt::Literals::StringLiterals;

namespace {

// Runs a write and shows `prefix` with the error when it fails, unless the list is gone.
QCoro::Task<> runWrite(QPointer<TaskSubtaskList> self, QCoro::Task<Result<void>> write, QString prefix)
{
    // The list can be destroyed while the write is pending, so `self` is tested only after the
    // wait. The parameters are taken by value, which keeps them alive in the coroutine across it.
    const Result<void> r = co_await std::move(write);
    if (!self || r.ok())
        co_return;
    ToastController::instance()->showAppError(prefix + r.error().toString());
}

} // namespace

TaskSubtaskList::TaskSubtaskList(QObject *parent) : TaskSectionState(parent)
{
    // "Overdue" follows the clock.
    connect(&MinuteTick::instance(), &MinuteTick::ticked, this, [this] {
        // An empty list has no row whose text depends on the time.
        if (!m_items.isEmpty())
            Q_EMIT changed();
    });
}

void TaskSubtaskList::listenMore(std::vector<ProviderSubscription> &subs)
{
    QPointer<TaskSubtaskList> self(this);
    subs.push_back(container()->listen<ChecklistValue>(taskChecklistProvider(taskId()), [this, self](const auto &v) {
        if (!self)
            return;
        // A state without a value, such as loading or an error, leaves the previous rows in place
        // instead of emptying the list.
        if (v && v->hasValue())
            m_items = sortedSubtasks(v->value());
        inputsChanged();
    }, true));
    // The editor offers the directory's people: keep it loaded while the rows are shown.
    subs.push_back(container()->listen<AsyncValue<QList<Profile>>>(allProfilesProvider, {}, true));
}

void TaskSubtaskList::inputsChanged()
{
    Q_EMIT changed();
}

void TaskSubtaskList::setExpanded(bool expanded)
{
    if (expanded == m_expanded)
        return;
    m_expanded = expanded;
    Q_EMIT changed();
}

QString TaskSubtaskList::toggleText() const
{
    if (!hasToggle())
        return {};
    // Counts the rows still hidden: with 10 subtasks and 7 shown it reads "Xem tất cả (3 mục
    // nữa)".
    return m_expanded ? u"Thu gọn"_s : u"Xem tất cả ("_s + QString::number(m_items.size() - kShown) + u" mục nữa)"_s;
}

QVariantList TaskSubtaskList::rows() const
{
    QVariantList out;
    // Collapsed, 10 subtasks give 7 rows and 4 give 4; the minimum keeps the loop inside the list.
    const qsizetype shown = m_expanded ? m_items.size() : std::min<qsizetype>(m_items.size(), kShown);
    for (qsizetype i = 0; i < shown; ++i) {
        const TaskChecklistItem &s = m_items.at(i);
        const QString status = subtaskShownStatus(s);
        const SubtaskRowControls c = subtaskRowControls(me(), taskValue(), s);
        const QList<TaskStatusAction> actions = taskStatusActions(status);
        // A row offers one button, so only the first action of the status is used. A status with
        // no actions falls back to a default action, because `first()` must not be called on an
        // empty list.
        const TaskStatusAction action = actions.isEmpty() ? TaskStatusAction{} : actions.first();
        const QString description = s.description().value_or(QString()).trimmed();
        QVariantMap row{{u"id"_s, s.id()},
                        {u"title"_s, s.title()},
                        {u"description"_s, description},
                        {u"done"_s, s.done()},
                        {u"status"_s, status},
                        {u"statusLabel"_s, TaskStatus::label(status)},
                        {u"statusDone"_s, status == TaskStatus::kDone},
                        {u"hasAssignee"_s, s.assignee().has_value()},
                        {u"assigneeName"_s, s.assignee() ? s.assignee()->displayName() : QString()},
                        {u"assigneeAvatar"_s, s.assignee() ? s.assignee()->avatarUrl().value_or(QString()) : QString()},
                        {u"dueText"_s, s.dueDate() ? Formatters::dateTime(*s.dueDate()) : QString()},
                        {u"overdue"_s, s.isOverdue()},
                        {u"statusButton"_s, c.statusButton},
                        {u"claim"_s, c.claim},
                        {u"manage"_s, c.manage},
                        {u"actionLabel"_s, action.label},
                        {u"actionPrimary"_s, action.primary},
                        {u"actionTarget"_s, action.target}};
        out.append(row);
    }
    return out;
}

// Returns a copy, so a caller's subtask stays valid when a provider update replaces the stored
// items.
std::optional<TaskChecklistItem> TaskSubtaskList::item(const QString &id) const
{
    for (const TaskChecklistItem &s : m_items)
        if (s.id() == id)
            return s;
    return std::nullopt;
}

void TaskSubtaskList::changeStatus(const QString &subtaskId, const QString &target)
{
    const auto s = item(subtaskId);
    // The right is worked out again from the current data, since the row the user pressed may have
    // been drawn before the task or subtask changed. An unknown id or a list not yet attached ends
    // here too.
    if (!s || !container() || !subtaskRowControls(me(), taskValue(), *s).statusButton)
        return;
    const auto actions = container()->read(taskActionsProvider);
    // The returned task is not awaited: a QCoro task starts at once and runs on after its handle
    // is dropped, so the call returns while the write is still going.
    runWrite(this, actions->changeChecklistStatus(taskId(), subtaskId, target), u"Cập nhật trạng thái thất bại: "_s);
}

void TaskSubtaskList::claim(const QString &subtaskId)
{
    const auto s = item(subtaskId);
    if (!s || !container() || !subtaskRowControls(me(), taskValue(), *s).claim)
        return;
    const auto actions = container()->read(taskActionsProvider);
    runWrite(this, actions->claimChecklistItem(taskId(), subtaskId, s->title()), u"Không nhận được task con: "_s);
}

void TaskSubtaskList::remove(const QString &subtaskId)
{
    const auto s = item(subtaskId);
    // The right to manage is checked before the question is asked, so a user without it sees no
    // dialog.
    if (!s || !container() || !subtaskRowControls(me(), taskValue(), *s).manage)
        return;
    confirmAndDelete(subtaskId, s->title());
}

// The id and title are taken by value because the coroutine suspends at the dialog, when the
// caller's strings may already be gone.
QCoro::Task<> TaskSubtaskList::confirmAndDelete(QString subtaskId, QString title)
{
    QPointer<TaskSubtaskList> self(this);
    ConfirmOptions options;
    options.destructive = true;
    options.icon = u"delete"_s;
    QString message = u"Xoá \""_s + title + u"\" khỏi nhiệm vụ? Không thể hoàn tác."_s;
    QCoro::Task<bool> asking = DialogController::instance()->confirm(u"Xoá"_s, message, u"Xoá task con"_s, options);
    const bool yes = co_await std::move(asking);
    // The dialog can stay open for long, so the list is tested first, before its container is
    // reached through it.
    if (!self || !yes || !self->container())
        co_return;
    const auto actions = self->container()->read(taskActionsProvider);
    QCoro::Task<Result<void>> write = actions->deleteChecklistItem(self->taskId(), subtaskId, title);
    QString prefix = u"Không xoá được task con: "_s;
    QCoro::Task<> reporting = runWrite(self, std::move(write), prefix);
    co_await std::move(reporting);
}

SubtaskEditorState *TaskSubtaskList::editorFor(const QString &subtaskId)
{
    const auto s = item(subtaskId);
    if (!s || !container())
        return nullptr;
    // The candidates are what the directory holds right now; if it has not loaded, the editor
    // opens with an empty list rather than waiting.
    QList<Profile> profiles;
    if (const auto all = container()->read(allProfilesProvider); all && all->hasValue())
        profiles = all->value();
    SubtaskDraft draft;
    draft.title = s->title();
    draft.description = s->description();
    draft.due = s->dueDate();
    // The draft wants a full profile while the subtask carries only a small one, so a profile is
    // built from its id, name and avatar, with a fixed role and status. If that cannot be parsed,
    // or the assignee has no id, the draft starts without an assignee.
    if (s->assignee() && s->assignee()->id()) {
        QJsonObject json{{u"id"_s, *s->assignee()->id()},
                         {u"display_name"_s, s->assignee()->displayName()},
                         {u"avatar_url"_s, s->assignee()->avatarUrl() ? QJsonValue(*s->assignee()->avatarUrl()) : QJsonValue()},
                         {u"role"_s, Profile::kRoleMember},
                         {u"status"_s, Profile::kStatusActive}};
        if (const Result<Profile> p = Profile::fromJson(json); p.ok())
            draft.assignee = p.value();
    }
    // The list is the editor's parent, so an editor that never reaches `writeEdit` is still freed
    // with the list.
    auto *editor = new SubtaskEditorState(std::make_shared<PeopleCandidates>(profiles), draft, this);
    connect(editor, &SubtaskEditorState::infoToast, editor,
            [](const QString &m) { ToastController::instance()->showAppInfo(m); });
    return editor;
}

void TaskSubtaskList::writeEdit(const QString &subtaskId, SubtaskEditorState *editor)
{
    if (!editor)
        return;
    // The result is copied out before the editor is released. `deleteLater` waits for the event
    // loop, and it runs before the early return so that an editor closed without a result is
    // released as well.
    const std::optional<SubtaskDraft> draft = editor->result();
    editor->deleteLater();
    if (!draft || !container())
        return;
    const auto actions = container()->read(taskActionsProvider);
    // Stays empty when the draft has no assignee, and is passed on that way.
    std::optional<QString> assigneeId;
    if (draft->assignee)
        assigneeId = draft->assignee->id();
    runWrite(this, actions->updateChecklistItem(taskId(), subtaskId, draft->title, draft->description, assigneeId, draft->due),
             u"Không sửa được task con: "_s);
}

} // namespace kv
