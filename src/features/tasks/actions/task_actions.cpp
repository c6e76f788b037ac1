// The task row and its subtasks.
#include "features/tasks/actions/task_actions.h"

#include "features/tasks/actions/task_action_steps.h"
#include "features/tasks/actions/task_activity.h"
#include "features/tasks/messages/subtask_claim_notice.h"
#include "features/tasks/models/task.h"
#include "models/json_fields.h"

#include <QJsonArray>

namespace kv::tasks {

namespace {
using namespace Qt::Literals::StringLiterals;
using namespace kv::taskwrites;
using supabase::PostgrestQuery;
using supabase::PostgrestResponse;

// Action values of the rows written through logSubtask; the first two and the last concern the
// task itself, not a subtask.
const QString kAssigneeChange = u"assignee_change"_s;
const QString kOwnerChange = u"owner_change"_s;
const QString kSubtaskAdded = u"subtask_added"_s;
const QString kSubtaskClaimed = u"subtask_claimed"_s;
const QString kSubtaskDeleted = u"subtask_deleted"_s;
const QString kSubtaskUpdated = u"subtask_updated"_s;
const QString kTaskEdited = u"task_edited"_s;

// The flags combine bitwise, here 1 | 4 = 5, so one invalidate call covers both lists a subtask
// write affects.
constexpr int kSubtaskLists = int(Detail::Checklist) | int(Detail::Activity);

// The status, owner, assignee and due date edits all go through here, so each of them stamps
// updated_at. The values arrive by copy; the added key does not reach the caller's object.
QCoro::Task<Result<void>> updateTask(QString taskId, QJsonObject values)
{
    std::optional<PostgrestQuery> q = table(u"tasks"_s);
    if (!q)
        co_return noClient();
    values.insert(u"updated_at"_s, nowText());
    q->update(values).eq(u"id"_s, taskId);
    co_return outcome(co_await run(*q));
}

// Looks up the signed-in user only after the main write and skips the row when there is none. It
// returns nothing, so callers go on whether or not the insert worked.
QCoro::Task<> logSubtask(Ref ref, QString taskId, QString action, QString detail)
{
    if (const std::optional<QString> me = signedIn(ref))
        co_await insertActivity(activityRow(taskId, *me, action, detail));
}

// Sends null instead of leaving the key out: in an update a missing key keeps the stored value,
// while null clears it. For example "  a " becomes "a" and "   " becomes null.
QJsonValue trimmedOrNull(const std::optional<QString> &text)
{
    return text && !text->trimmed().isEmpty() ? QJsonValue(text->trimmed()) : QJsonValue();
}

QJsonValue dueOrNull(const std::optional<QDateTime> &due)
{
    return due ? QJsonValue(utcText(*due)) : QJsonValue();
}

// A failed read, write or parent sync ends the sequence at that point, before the refresh.
// changeChecklistStatus calls this under its running guard, so two sequences for one subtask do
// not interleave within the same object.
QCoro::Task<Result<void>> runStatusChange(Ref ref, QString taskId, QString subtaskId, QString status)
{
    std::optional<PostgrestQuery> q = table(u"task_checklist"_s);
    if (!q)
        co_return noClient();
    // The read must come before the update; afterwards the row would show the new status and the
    // log could not tell what it changed from.
    q->select(u"title, status, assignee_id"_s).eq(u"id"_s, subtaskId).maybeSingle();
    const Result<PostgrestResponse> read = co_await run(*q);
    if (!read.ok())
        co_return read.error();
    std::optional<PostgrestQuery> u = table(u"task_checklist"_s);
    if (!u)
        co_return noClient();
    u->update(QJsonObject{{u"status"_s, status}, {u"done"_s, status == TaskStatus::kDone}}).eq(u"id"_s, subtaskId);
    const Result<void> w = outcome(co_await run(*u));
    if (!w.ok())
        co_return w;
    // With maybeSingle a missing row is no error but gives no object; the log is then skipped
    // while the parent sync and refresh still run.
    if (read.value().data.isObject()) {
        const QJsonObject row = read.value().data.toObject();
        const QString old = json::text(row.value(u"status"_s));
        const std::optional<QString> me = signedIn(ref);
        // A row without a status counts as in progress: setting it to in progress logs nothing,
        // setting it to done logs a change from in progress to done.
        const QString from = old.isEmpty() ? TaskStatus::kInProgress : old;
        if (me && from != status) {
            const QJsonObject logRow = subtaskStatusRow(taskId, *me, json::text(row.value(u"title"_s)).trimmed(), from,
                                                        status, json::optText(row.value(u"assignee_id"_s)));
            co_await insertActivity(logRow);
        }
    }
    // cascaded is true because a parent change here follows from the subtask's. The last argument
    // tells the sync that a subtask was just completed, which the await_confirm row requires.
    const Result<void> s = co_await syncParentStatus(ref, taskId, true, TaskStatus::normalize(status) == TaskStatus::kDone);
    if (!s.ok())
        co_return s;
    invalidate(ref, taskId, kSubtaskLists);
    co_await refreshList(ref);
    co_return Result<void>();
}

} // namespace

TaskActions::TaskActions(Ref ref) : m_ref(std::move(ref)) {}

QCoro::Task<Result<void>> TaskActions::changeStatus(QString taskId, QString status)
{
    Ref ref = m_ref;
    // Taken before the write and the refresh, after which the list may already hold the new
    // status. When the task is not in the list, the log row names only the new status.
    const std::optional<QString> from = statusInList(ref, taskId);
    QJsonObject values{{u"status"_s, status}};
    if (status == TaskStatus::kDone)
        values.insert(u"completed_at"_s, nowText());
    else
        values.insert(u"completed_at"_s, QJsonValue()); // a reopened task carries no completion time
    const Result<void> w = co_await updateTask(taskId, values);
    if (!w.ok())
        co_return w;
    co_await logStatusChange(ref, taskId, from, status, false);
    co_await refreshList(ref);
    co_return Result<void>();
}

QCoro::Task<Result<void>> TaskActions::updateOwners(QString taskId, QStringList ownerIds, std::optional<QString> detail)
{
    Ref ref = m_ref;
    // An empty list writes nothing and reports success, so owners cannot be cleared this way,
    // unlike assignees in updateAssignees.
    if (ownerIds.isEmpty())
        co_return Result<void>();
    // The first id also fills the single-owner column: owners a, b give assigned_by a and
    // assigned_by_ids [a, b], in one update so that the two agree.
    const QJsonObject values = QJsonObject{{u"assigned_by"_s, ownerIds.first()}, {u"assigned_by_ids"_s, QJsonArray::fromStringList(ownerIds)}};
    const Result<void> w = co_await updateTask(taskId, values);
    if (!w.ok())
        co_return w;
    if (detail)
        co_await logSubtask(ref, taskId, kOwnerChange, *detail);
    co_await refreshList(ref);
    co_return Result<void>();
}

QCoro::Task<Result<void>> TaskActions::updateAssignees(QString taskId, QStringList assigneeIds, std::optional<QString> detail)
{
    Ref ref = m_ref;
    const bool none = assigneeIds.isEmpty();
    // An empty list sets both columns to null rather than storing an empty array. Otherwise order
    // matters, since assigned_to repeats the first id.
    const QJsonObject values = QJsonObject{{u"assigned_to"_s, none ? QJsonValue() : QJsonValue(assigneeIds.first())}, {u"assigned_to_ids"_s, none ? QJsonValue() : QJsonValue(QJsonArray::fromStringList(assigneeIds))}};
    const Result<void> w = co_await updateTask(taskId, values);
    if (!w.ok())
        co_return w;
    if (detail)
        co_await logSubtask(ref, taskId, kAssigneeChange, *detail);
    co_await refreshList(ref);
    co_return Result<void>();
}

QCoro::Task<Result<void>> TaskActions::updateDueDate(QString taskId, std::optional<QDateTime> due, QString detail)
{
    Ref ref = m_ref;
    const QJsonObject values = QJsonObject{{u"due_date"_s, dueOrNull(due)}};
    const Result<void> w = co_await updateTask(taskId, values);
    if (!w.ok())
        co_return w;
    co_await logSubtask(ref, taskId, kTaskEdited, detail);
    co_await refreshList(ref);
    co_return Result<void>();
}

QCoro::Task<Result<void>> TaskActions::deleteTask(QString taskId)
{
    Ref ref = m_ref;
    std::optional<PostgrestQuery> q = table(u"tasks"_s);
    if (!q)
        co_return noClient();
    q->remove().eq(u"id"_s, taskId);
    const Result<void> w = outcome(co_await run(*q));
    if (!w.ok())
        co_return w;
    co_await refreshList(ref);
    co_return Result<void>();
}

QCoro::Task<Result<void>> TaskActions::addChecklistItem(QString taskId, QString title, std::optional<QString> description,
                                                        std::optional<QString> assigneeId, std::optional<QDateTime> due)
{
    Ref ref = m_ref;
    std::optional<PostgrestQuery> q = table(u"task_checklist"_s);
    if (!q)
        co_return noClient();
    const std::optional<QString> me = signedIn(ref);
    // A missing description, assignee or due date is left out of the insert; updateChecklistItem
    // has to send null instead, to overwrite a stored value.
    QJsonObject row{{u"task_id"_s, taskId}, {u"title"_s, title}, {u"status"_s, TaskStatus::kInProgress},
                    {u"created_by"_s, me ? QJsonValue(*me) : QJsonValue()}};
    if (description && !description->trimmed().isEmpty())
        row.insert(u"description"_s, description->trimmed());
    if (assigneeId)
        row.insert(u"assignee_id"_s, *assigneeId);
    if (due)
        row.insert(u"due_date"_s, utcText(*due));
    q->insert(row);
    const Result<void> w = outcome(co_await run(*q));
    if (!w.ok())
        co_return w;
    if (assigneeId) {
        const Result<void> a = co_await ensureTaskAssignee(taskId, *assigneeId);
        if (!a.ok())
            co_return a;
    }
    co_await logSubtask(ref, taskId, kSubtaskAdded, title);
    // The new subtask is in progress, so a parent that was done has to be reopened. Nothing was
    // completed, hence the last false.
    const Result<void> s = co_await syncParentStatus(ref, taskId, false, false);
    if (!s.ok())
        co_return s;
    invalidate(ref, taskId, kSubtaskLists);
    co_await refreshList(ref);
    co_return Result<void>();
}

// Overwrites all four columns at once: a description, assignee or due date passed as none is
// cleared, not kept, so callers must pass along the values they want to keep. The status is not
// written, so the parent needs no sync.
QCoro::Task<Result<void>> TaskActions::updateChecklistItem(QString taskId, QString subtaskId, QString title,
                                                           std::optional<QString> description,
                                                           std::optional<QString> assigneeId, std::optional<QDateTime> due)
{
    Ref ref = m_ref;
    std::optional<PostgrestQuery> q = table(u"task_checklist"_s);
    if (!q)
        co_return noClient();
    q->update(QJsonObject{{u"title"_s, title}, {u"description"_s, trimmedOrNull(description)},
                          {u"assignee_id"_s, assigneeId ? QJsonValue(*assigneeId) : QJsonValue()},
                          {u"due_date"_s, dueOrNull(due)}})
        .eq(u"id"_s, subtaskId);
    const Result<void> w = outcome(co_await run(*q));
    if (!w.ok())
        co_return w;
    if (assigneeId) {
        const Result<void> a = co_await ensureTaskAssignee(taskId, *assigneeId);
        if (!a.ok())
            co_return a;
    }
    co_await logSubtask(ref, taskId, kSubtaskUpdated, title);
    invalidate(ref, taskId, kSubtaskLists);
    co_await refreshList(ref);
    co_return Result<void>();
}

QCoro::Task<Result<void>> TaskActions::deleteChecklistItem(QString taskId, QString subtaskId, QString title)
{
    Ref ref = m_ref;
    std::optional<PostgrestQuery> q = table(u"task_checklist"_s);
    if (!q)
        co_return noClient();
    q->remove().eq(u"id"_s, subtaskId);
    const Result<void> w = outcome(co_await run(*q));
    if (!w.ok())
        co_return w;
    if (!title.trimmed().isEmpty())
        co_await logSubtask(ref, taskId, kSubtaskDeleted, title.trimmed());
    // Deleting can change whether all remaining subtasks are done, but it completes none, so no
    // await_confirm row results from it.
    const Result<void> s = co_await syncParentStatus(ref, taskId, false, false);
    if (!s.ok())
        co_return s;
    invalidate(ref, taskId, kSubtaskLists);
    co_await refreshList(ref);
    co_return Result<void>();
}

QCoro::Task<Result<void>> TaskActions::changeChecklistStatus(QString taskId, QString subtaskId, QString status)
{
    // The local shared pointer keeps the set alive, so the id can be removed after the await even
    // if this object is gone by then.
    const std::shared_ptr<QSet<QString>> running = m_running;
    if (running->contains(subtaskId))
        co_return Result<void>();
    running->insert(subtaskId);
    const Result<void> r = co_await runStatusChange(m_ref, taskId, subtaskId, status);
    // Errors come back as results and so reach this line too; an id left in the set would make
    // later changes of that subtask be dropped.
    running->remove(subtaskId);
    co_return r;
}

QCoro::Task<Result<void>> TaskActions::claimChecklistItem(QString taskId, QString subtaskId, QString title)
{
    Ref ref = m_ref;
    const std::optional<QString> me = signedIn(ref);
    if (!me)
        co_return Result<void>();
    std::optional<PostgrestQuery> q = table(u"task_checklist"_s);
    if (!q)
        co_return noClient();
    // The server applies the null filter together with the write, so of two users claiming at once
    // only one matches the row. select returns the ids of the changed rows, which is how the check
    // below tells a successful claim from a lost one.
    q->update(QJsonObject{{u"assignee_id"_s, *me}}).eq(u"id"_s, subtaskId).is(u"assignee_id"_s, supabase::IsValue::Null).select(u"id"_s);
    const Result<PostgrestResponse> claimed = co_await run(*q);
    if (!claimed.ok())
        co_return claimed.error();
    // A lost claim counts as success and adds no member, activity row or notice, so only the
    // checklist needs reloading.
    if (claimed.value().data.toArray().isEmpty()) {
        invalidate(ref, taskId, int(Detail::Checklist)); // someone else was first
        co_return Result<void>();
    }
    const Result<void> a = co_await ensureTaskAssignee(taskId, *me);
    if (!a.ok())
        co_return a;
    co_await logSubtask(ref, taskId, kSubtaskClaimed, title);
    co_await notifySubtaskClaimed(taskId, title, *me);
    invalidate(ref, taskId, kSubtaskLists);
    co_await refreshList(ref);
    co_return Result<void>();
}

} // namespace kv::tasks
