// The task list's live updates over "tasks-realtime": tasks, subtasks and comments patch the list in
// place or ask for a debounced reload, and raise the task notifications.
#include "features/tasks/providers/tasks_notifier.h"

#include "features/tasks/providers/active_task.h"
#include "features/tasks/providers/task_notifications.h"
#include "models/json_fields.h"
#include "models/wire_time.h"
#include "providers/profiles_providers.h"
#include "supabase/realtime/realtime_client.h"
#include "supabase/supabase_client.h"

#include <QJsonArray>
#include <QSet>

namespace kv {

namespace {

using supabase::PostgresChangePayload;

bool isInsert(const PostgresChangePayload &e)
{
    return e.eventType == QLatin1String("INSERT");
}
bool isUpdate(const PostgresChangePayload &e)
{
    return e.eventType == QLatin1String("UPDATE");
}
bool isDelete(const PostgresChangePayload &e)
{
    return e.eventType == QLatin1String("DELETE");
}

QString liveTextOf(const QJsonObject &o, const char *key)
{
    return json::text(o.value(QLatin1String(key)));
}

// Only text elements are compared; a value that is not an array, such as null, contains nobody.
bool arrayHas(const QJsonValue &v, const QString &id)
{
    if (!v.isArray())
        return false;
    for (const QJsonValue &e : v.toArray())
        if (e.isString() && e.toString() == id)
            return true;
    return false;
}

// As a set, the ids lose order and repeats, so a mere reordering of an assignee array does not
// look like a reassignment.
QSet<QString> textSet(const QJsonValue &v)
{
    const QStringList list = json::textElements(v);
    return QSet<QString>(list.begin(), list.end());
}

bool differs(const QSet<QString> &next, const QSet<QString> &old)
{
    // With equal sizes, finding every old id in the new set proves the sets equal, so one
    // direction is enough: {a, b} and {a, c} differ because b is missing.
    if (next.size() != old.size())
        return true;
    for (const QString &id : old)
        if (!next.contains(id))
            return true;
    return false;
}

} // namespace

void TasksNotifier::subscribe()
{
    supabase::SupabaseClient *client = supabase::supabaseClient();
    if (!client)
        return;
    using supabase::PostgresChangeFilter;
    // The channel can deliver after the notifier is gone, so each callback holds a QPointer and
    // tests it first. A plain `this` would dangle.
    QPointer<TasksNotifier> self(this);
    supabase::RealtimeChannel *channel = client->channel(QStringLiteral("tasks-realtime"));
    channel->onPostgresChanges(PostgresChangeFilter{QStringLiteral("*"), QStringLiteral("public"), QStringLiteral("tasks"), {}},
                               [self](const PostgresChangePayload &e) {
                                   if (self)
                                       self->onTasksEvent(e);
                               });
    // Subtask events of every task arrive here, since the filter names no task; onChecklistEvent
    // drops those of tasks that are not in the list.
    channel->onPostgresChanges(
        PostgresChangeFilter{QStringLiteral("*"), QStringLiteral("public"), QStringLiteral("task_checklist"), {}},
        [self](const PostgresChangePayload &e) {
            if (self)
                self->onChecklistEvent(e);
        });
    // Inserts have their own handler because a new comment can be patched into the list from its
    // record alone. Updates and deletes can change which comment is the latest, so they lead to a
    // reload.
    channel->onPostgresChanges(
        PostgresChangeFilter{QStringLiteral("INSERT"), QStringLiteral("public"), QStringLiteral("task_comments"), {}},
        [self](const PostgresChangePayload &e) {
            if (self)
                self->onCommentInsert(e.newRecord);
        });
    for (const QString &event : {QStringLiteral("UPDATE"), QStringLiteral("DELETE")})
        channel->onPostgresChanges(
            PostgresChangeFilter{event, QStringLiteral("public"), QStringLiteral("task_comments"), {}},
            [self](const PostgresChangePayload &e) {
                if (self)
                    self->onCommentUpdateOrDelete(e);
            });
    // Comes after all the onPostgresChanges calls, because the set of changes to listen for is
    // sent to the server when the channel joins.
    channel->subscribe([self](supabase::ChannelStatus status, const QString &) {
        if (self)
            self->onSubscribeStatus(status);
    });
    m_channel = channel;
}

void TasksNotifier::onSubscribeStatus(supabase::ChannelStatus status)
{
    if (m_disposed)
        return;
    if (status != supabase::ChannelStatus::Subscribed) {
        // Only the first failing status after a working connection sets the time; further ones in
        // the same outage keep it.
        if (!m_droppedAtMs)
            m_droppedAtMs = clock().nowMs();
        return;
    }
    // The first successful subscription never triggers a resync, even if failed attempts came
    // before it, so their mark is cleared too.
    if (m_firstSubscribe) {
        m_firstSubscribe = false;
        m_droppedAtMs.reset();
        return;
    }
    const bool dropped = m_droppedAtMs.has_value();
    m_droppedAtMs.reset();
    if (!dropped)
        return;
    // Changes made during the outage were not delivered, so the list is read again after a delay.
    // Subscribed, closed, error, subscribed gives one reload; a second drop and return before the
    // timer fires restarts the wait instead of adding another reload.
    m_resyncTimer.stop();
    QPointer<TasksNotifier> self(this);
    m_resyncTimer.start(resyncDelayMs(), [self] {
        if (self)
            self->refresh();
    });
}

// Tests the five columns that myTasksQuery selects by, so a live record is judged as a reload
// would judge its row. Without a signed-in user nothing matches.
bool TasksNotifier::recordInvolvesMe(const QJsonObject &r) const
{
    if (m_me.isEmpty())
        return false;
    return liveTextOf(r, "created_by") == m_me || liveTextOf(r, "assigned_to") == m_me || liveTextOf(r, "assigned_by") == m_me
           || arrayHas(r.value(QStringLiteral("assigned_to_ids")), m_me)
           || arrayHas(r.value(QStringLiteral("assigned_by_ids")), m_me);
}

void TasksNotifier::changedDuringLoad()
{
    // The running load read the backend before this change: one more load after it brings it back.
    if (m_loading)
        scheduleReconcile();
}

void TasksNotifier::onTasksEvent(const PostgresChangePayload &e)
{
    if (m_disposed)
        return;
    // Must run before the list is patched: notifyTaskChange compares the event's status with the
    // listed one, and after applyTaskUpdate the two would already be equal, so no status notice
    // would appear.
    notifyTaskChange(e);
    if (isUpdate(e)) {
        applyTaskUpdate(e.newRecord);
    } else if (isInsert(e)) {
        const QString id = liveTextOf(e.newRecord, "id");
        // The task is already listed, for instance because a load finished before this event came
        // in, so no reload is needed.
        if (m_hasList && rowOf(id) >= 0)
            return;
        // A new task is not built from the event: the record has ids only, while the list needs
        // profiles, subtask counts and comments, which a reload brings.
        if (recordInvolvesMe(e.newRecord))
            scheduleReconcile();
    } else if (isDelete(e)) {
        applyTaskDelete(e.oldRecord);
    }
}

void TasksNotifier::applyTaskUpdate(const QJsonObject &record)
{
    const QString id = liveTextOf(record, "id");
    if (record.isEmpty() || id.isEmpty() || !m_hasList)
        return;
    // An update can bring a task to this user, for example by assigning it. It is not in the list
    // yet, so it is fetched by a reload like a new one.
    const Task *task = find(id);
    if (!task) {
        if (recordInvolvesMe(record))
            scheduleReconcile();
        return;
    }
    // The user no longer has any part in the task, so it leaves the list at once. Its subtask
    // cache goes with it, or later subtask events would still find entries for a task that is not
    // shown.
    if (!recordInvolvesMe(record)) {
        m_subtasks.remove(id);
        removeTask(id);
        changedDuringLoad();
        return;
    }
    // Worked out before the patch, because it compares the record with the task as it was, and
    // `task` points into the list that patch() changes. The merged row shows at once; when people
    // changed, a reload follows to fetch their profiles.
    const bool reassigned = assignmentChanged(*task, record);
    patch(task->mergedWith(record));
    if (reassigned)
        scheduleReconcile();
    else
        changedDuringLoad();
}

void TasksNotifier::applyTaskDelete(const QJsonObject &oldRecord)
{
    const QString id = liveTextOf(oldRecord, "id");
    // Only the id of the old record is used. A task that is not listed needs neither removal nor
    // reload.
    if (!m_hasList || id.isEmpty() || rowOf(id) < 0)
        return;
    m_subtasks.remove(id);
    removeTask(id);
    changedDuringLoad();
}

bool TasksNotifier::assignmentChanged(const Task &task, const QJsonObject &r) const
{
    // A column missing from the record counts as unchanged, whereas one present as null means
    // unassigned and differs from any earlier assignee.
    if (r.contains(QStringLiteral("assigned_to")) && json::optText(r.value(QStringLiteral("assigned_to"))) != task.assignedTo())
        return true;
    const QJsonValue toIds = r.value(QStringLiteral("assigned_to_ids"));
    // Compared with the ids of the joined assignee profiles. If the task shows A and B and the
    // record says B and A, nothing changed; A and C is a reassignment.
    if (toIds.isArray()) {
        QSet<QString> old;
        for (const MiniProfile &p : task.assignees())
            if (p.id())
                old.insert(*p.id());
        if (differs(textSet(toIds), old))
            return true;
    }
    const QJsonValue byIds = r.value(QStringLiteral("assigned_by_ids"));
    if (byIds.isArray()) {
        const QStringList owners = task.assignedByIds();
        if (differs(textSet(byIds), QSet<QString>(owners.begin(), owners.end())))
            return true;
    }
    return false;
}

void TasksNotifier::onChecklistEvent(const PostgresChangePayload &e)
{
    if (m_disposed)
        return;
    notifyChecklistChange(e);
    if (isDelete(e)) {
        const QString subtaskId = liveTextOf(e.oldRecord, "id");
        // The task is found by looking for the subtask id in every cached task, so the delete
        // event needs to carry no task_id. The first hit ends the search, as a subtask belongs to
        // one task.
        for (auto it = m_subtasks.begin(); it != m_subtasks.end(); ++it) {
            if (it->remove(subtaskId)) {
                applyChecklistCounts(it.key());
                return;
            }
        }
        return;
    }
    const QString taskId = liveTextOf(e.newRecord, "task_id");
    const QString subtaskId = liveTextOf(e.newRecord, "id");
    if (taskId.isEmpty() || subtaskId.isEmpty() || !m_hasList || rowOf(taskId) < 0)
        return;
    // Insert and update share this line: a new id adds an entry, a known one overwrites its flag.
    // An event delivered twice therefore changes nothing.
    m_subtasks[taskId].insert(subtaskId, json::flag(e.newRecord.value(QStringLiteral("done"))));
    applyChecklistCounts(taskId);
}

void TasksNotifier::applyChecklistCounts(const QString &taskId)
{
    const Task *task = m_hasList ? find(taskId) : nullptr;
    if (!task)
        return;
    // Counted afresh from the cache instead of adding or subtracting one, so the numbers cannot
    // drift. With a done and b open, inserting c as done moves the counts from 2 and 1 to 3 and 2.
    const QHash<QString, bool> subs = m_subtasks.value(taskId);
    int done = 0;
    for (bool d : subs)
        done += d ? 1 : 0;
    const int total = int(subs.size());
    // An edit that leaves both numbers alone, such as a new subtask title, neither touches the row
    // nor asks for another load.
    if (total == task->checklistTotal() && done == task->checklistDone())
        return;
    patchInPlace(task->copyWith(TaskChanges{.checklistTotal = total, .checklistDone = done}));
    changedDuringLoad();
}

std::optional<QString> TasksNotifier::authorName(const QString &userId)
{
    if (userId.isEmpty())
        return std::nullopt;
    // The names read with the list come first, then the profile directory if it has a value by
    // now. It is read, not watched, so a directory that arrives later does not rebuild the
    // notifier.
    const auto cached = m_names.constFind(userId);
    if (cached != m_names.cend())
        return *cached;
    if (!m_ref.mounted())
        return std::nullopt;
    if (const auto all = m_ref.read(allProfilesProvider); all && all->hasValue())
        for (const Profile &p : all->value())
            if (p.id() == userId)
                return p.displayName();
    return std::nullopt;
}

void TasksNotifier::onCommentInsert(const QJsonObject &record)
{
    if (m_disposed)
        return;
    const QString taskId = liveTextOf(record, "task_id");
    const QString userId = liveTextOf(record, "user_id");
    // Comments on tasks outside the list, or arriving before a list is loaded, are ignored; the
    // next load brings their meta.
    const Task *task = m_hasList && !taskId.isEmpty() ? find(taskId) : nullptr;
    if (!task)
        return;
    const QString content = liveTextOf(record, "content");
    const std::optional<QDateTime> at = Task::wireInstant(record.value(QStringLiteral("created_at")));
    const bool mine = !userId.isEmpty() && userId == m_me;
    const bool onScreen = activeTaskId() == taskId;
    TaskChanges changes;
    changes.lastCommentContent = content;
    // An author in none of the loaded tasks nor in the directory shows without a name until the next load.
    changes.lastCommentAuthor = authorName(userId).value_or(QString());
    changes.lastCommentAt = at;
    // With 2 unread, another person's comment makes 3; the user's own comment, or one on the task
    // now open, leaves 2.
    changes.commentUnread = task->commentUnread() + (mine || onScreen ? 0 : 1);
    // Copied before patch(), which replaces the row `task` points to; the notice below still needs
    // the title.
    const QString title = task->title();
    patch(task->copyWith(changes));
    changedDuringLoad();
    if (!mine && !onScreen) {
        // The notice looks only in the name cache, not in the directory that authorName also
        // tries, so the list can show a name while the notice uses its general wording.
        const auto cached = m_names.constFind(userId);
        showTaskNotice(task_notice::newComment(title, cached == m_names.cend() ? std::nullopt : std::optional<QString>(*cached),
                                               content),
                       taskId);
    }
}

void TasksNotifier::onCommentUpdateOrDelete(const PostgresChangePayload &e)
{
    if (m_disposed)
        return;
    // A delete always asks for a reload, even without a loaded list, and does not try to tell
    // which task it belonged to.
    if (isDelete(e)) {
        scheduleReconcile();
        return;
    }
    if (!m_hasList)
        return;
    const QJsonValue taskId = e.newRecord.value(QStringLiteral("task_id"));
    // A record whose task_id is not text cannot be matched to a row, so it falls through to the
    // reload; only a known id outside the list is dropped.
    if (taskId.isString() && rowOf(taskId.toString()) < 0)
        return;
    scheduleReconcile();
}

void TasksNotifier::notifyTaskChange(const PostgresChangePayload &e)
{
    const QJsonObject &r = e.newRecord;
    if (m_me.isEmpty() || r.isEmpty())
        return;
    const QString id = liveTextOf(r, "id");
    const QString title = json::text(r.value(QStringLiteral("title")), QStringLiteral("Nhiệm vụ"));
    const bool assignee = liveTextOf(r, "assigned_to") == m_me || arrayHas(r.value(QStringLiteral("assigned_to_ids")), m_me);
    const bool creator = liveTextOf(r, "created_by") == m_me;
    if (isInsert(e)) {
        // No notice for a task the user created and assigned to themselves.
        if (assignee && !creator)
            showTaskNotice(task_notice::newTask(title, r.value(QStringLiteral("due_date"))), id);
        return;
    }
    // A delete has left by the empty-record test above, so from here on only updates that carry a
    // status matter.
    if (!isUpdate(e) || !r.value(QStringLiteral("status")).isString())
        return;
    if (activeTaskId() == id)
        return;
    const QString status = r.value(QStringLiteral("status")).toString();
    const Task *listed = m_hasList ? find(id) : nullptr;
    // Every edit of a task arrives as an update with its status, so an equal status means
    // something else changed, such as the title, and raises no notice.
    if (listed && listed->status() == status)
        return;
    // A listed task knows all its owners; for an unlisted one only the creator column of the
    // record is used.
    const bool owner = listed ? listed->ownerIds().contains(m_me) : creator;
    // The two conditions exclude each other through `assignee`, so an event raises at most one
    // notice. Someone who is both assignee and creator gets none; an owner who is also an assignee
    // but not the creator gets the assignee's wording.
    if (!assignee && owner)
        showTaskNotice(task_notice::statusChange(title, status, true), id);
    if (assignee && !creator)
        showTaskNotice(task_notice::statusChange(title, status, false), id);
}

void TasksNotifier::notifyChecklistChange(const PostgresChangePayload &e)
{
    if (!isInsert(e) || m_me.isEmpty())
        return;
    const QJsonObject &r = e.newRecord;
    const QString taskId = liveTextOf(r, "task_id");
    // Only a subtask inserted with this user as its assignee counts; assigning an existing one
    // later is an update and was turned away above. Nothing is shown while its task is open on
    // screen.
    if (liveTextOf(r, "assignee_id") != m_me || taskId.isEmpty() || activeTaskId() == taskId)
        return;
    showTaskNotice(task_notice::newSubtask(json::optText(r.value(QStringLiteral("title"))), r.value(QStringLiteral("due_date"))),
                   taskId);
}

} // namespace kv
