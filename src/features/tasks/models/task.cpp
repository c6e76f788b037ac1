/*
 * Builds Task values from JSON rows and answers the questions the task list asks of them: owner,
 * overdue, order, equality. A row enters through fromJson, which reads the joined fields, or
 * through fromRow, which is given them; both take the row's own columns from columnsOf. Changed
 * tasks are new copies, made by copyWith for joined fields and by mergedWith for columns. Task's
 * own times are held in UTC, and the cached activity time must be recomputed whenever the creation
 * or latest comment time is set.
 */
#include "features/tasks/models/task.h"

#include "models/json_fields.h"
#include "models/wire_time.h"
#include "utils/clock.h"

#include <QJsonArray>

namespace kv {

namespace {

// A missing, non-object or unreadable profile gives none, so a bad join does not cost the whole
// task.
std::optional<MiniProfile> profileOf(const QJsonValue &v)
{
    if (!v.isObject())
        return std::nullopt;
    Result<MiniProfile> p = MiniProfile::fromJson(v);
    return p.ok() ? std::optional<MiniProfile>(p.value()) : std::nullopt;
}

// Keeps one entry per array element: an unreadable one becomes a default MiniProfile instead of
// being dropped, so the length and positions match the input. A value that is not an array gives
// an empty list.
QList<MiniProfile> profilesOf(const QJsonValue &v)
{
    QList<MiniProfile> out;
    for (const QJsonValue &e : v.toArray()) {
        Result<MiniProfile> p = MiniProfile::fromJson(e.isObject() ? e : QJsonValue());
        out.append(p.ok() ? p.value() : MiniProfile());
    }
    return out;
}

int countOf(const QJsonValue &v)
{
    return int(json::optInt(v).value_or(0));
}

} // namespace

std::optional<QDateTime> Task::wireInstant(const QJsonValue &v)
{
    if (!v.isString())
        return std::nullopt;
    if (const std::optional<qint64> ms = wireTimeEpochMs(v.toString()))
        return QDateTime::fromMSecsSinceEpoch(*ms, Qt::UTC);
    // Text that gave no epoch value above gets a second, general parse; converting its result
    // keeps both paths in UTC.
    const std::optional<QDateTime> local = parseWireTime(v.toString());
    return local ? std::optional<QDateTime>(local->toUTC()) : std::nullopt;
}

namespace {

std::optional<QDateTime> instant(const QJsonValue &v)
{
    return Task::wireInstant(v);
}

std::optional<PendingAction> pendingOf(const QJsonValue &v)
{
    if (!v.isObject())
        return std::nullopt;
    return PendingAction::fromJson(v.toObject());
}

} // namespace

// A status that is not text, null and missing included, reads as in progress, so such a task
// counts as open.
QString TaskStatus::normalize(const QJsonValue &status)
{
    return status.isString() ? normalize(status.toString()) : kInProgress;
}

QString TaskStatus::label(const QString &status)
{
    return normalize(status) == kDone ? QStringLiteral("Đã xong") : QStringLiteral("Đang làm");
}

bool TaskStatus::allSubtasksDone(const QList<std::optional<QString>> &statuses)
{
    // Without this check a task with no subtasks would pass the loop and count as finished.
    if (statuses.isEmpty())
        return false;
    for (const std::optional<QString> &s : statuses)
        if (!s || normalize(*s) != kDone)
            return false;
    return true;
}

PendingAction PendingAction::fromJson(const QJsonObject &json)
{
    PendingAction a;
    a.type = json::text(json.value(QStringLiteral("type")), QStringLiteral("extend"));
    a.requestedBy = json::text(json.value(QStringLiteral("requested_by")));
    a.requesterName = json::optText(json.value(QStringLiteral("requester_name")));
    // Kept as parseWireTime returns it, without the conversion to UTC that Task's own times get
    // from wireInstant.
    a.newDue = parseWireTime(json.value(QStringLiteral("extend_new_due")));
    a.reason = json::optText(json.value(QStringLiteral("reason")));
    return a;
}

// Reads only the row's own columns and leaves the activity time at 0, so the caller must run
// updateActivity once the joined fields are in place.
std::optional<Task> Task::columnsOf(const QJsonObject &row)
{
    const QJsonValue id = row.value(QStringLiteral("id"));
    const QJsonValue createdBy = row.value(QStringLiteral("created_by"));
    // Only the type is checked, so empty text passes. These two columns alone can reject a row;
    // the others fall back to a default or to none.
    if (!id.isString() || !createdBy.isString())
        return std::nullopt;
    Task t;
    t.m_id = id.toString();
    t.m_title = json::text(row.value(QStringLiteral("title")));
    t.m_description = json::optText(row.value(QStringLiteral("description")));
    t.m_status = TaskStatus::normalize(row.value(QStringLiteral("status")));
    t.m_priority = json::text(row.value(QStringLiteral("priority")), QStringLiteral("medium"));
    t.m_createdBy = createdBy.toString();
    t.m_assignedBy = json::optText(row.value(QStringLiteral("assigned_by")));
    t.m_assignedByIds = json::textElements(row.value(QStringLiteral("assigned_by_ids")));
    t.m_assignedTo = json::optText(row.value(QStringLiteral("assigned_to")));
    t.m_dueDate = instant(row.value(QStringLiteral("due_date")));
    t.m_completedAt = instant(row.value(QStringLiteral("completed_at")));
    t.m_pendingAction = pendingOf(row.value(QStringLiteral("pending_action")));
    t.m_createdAt = instant(row.value(QStringLiteral("created_at")));
    t.m_updatedAt = instant(row.value(QStringLiteral("updated_at")));
    t.m_code = json::optText(row.value(QStringLiteral("code")));
    t.m_category = json::optText(row.value(QStringLiteral("category")));
    return t;
}

std::optional<Task> Task::fromJson(const QJsonObject &row)
{
    TaskJoin j;
    j.creator = profileOf(row.value(QStringLiteral("creator")));
    j.assignee = profileOf(row.value(QStringLiteral("assignee")));
    j.assignees = profilesOf(row.value(QStringLiteral("assignees")));
    j.assigner = profileOf(row.value(QStringLiteral("assigner")));
    j.assigners = profilesOf(row.value(QStringLiteral("assigners")));
    j.checklistTotal = countOf(row.value(QStringLiteral("checklist_total")));
    j.checklistDone = countOf(row.value(QStringLiteral("checklist_done")));
    j.lastCommentContent = json::optText(row.value(QStringLiteral("last_comment_content")));
    j.lastCommentAuthor = json::optText(row.value(QStringLiteral("last_comment_author")));
    j.lastCommentAt = instant(row.value(QStringLiteral("last_comment_at")));
    j.commentUnread = countOf(row.value(QStringLiteral("comment_unread")));
    return fromRow(row, std::move(j));
}

// Overlays the joined fields on the columns; the join is taken by value so that its lists and
// texts can be moved out.
std::optional<Task> Task::fromRow(const QJsonObject &row, TaskJoin j)
{
    std::optional<Task> t = columnsOf(row);
    if (!t)
        return std::nullopt;
    t->m_creator = std::move(j.creator);
    t->m_assignee = std::move(j.assignee);
    t->m_assignees = std::move(j.assignees);
    t->m_assigner = std::move(j.assigner);
    t->m_assigners = std::move(j.assigners);
    t->m_checklistTotal = j.checklistTotal;
    t->m_checklistDone = j.checklistDone;
    t->m_lastCommentContent = std::move(j.lastCommentContent);
    t->m_lastCommentAuthor = std::move(j.lastCommentAuthor);
    // A caller may pass a local time here, while the member must hold UTC because localTime
    // converts from it on the way out.
    t->m_lastCommentAt = j.lastCommentAt ? std::optional<QDateTime>(j.lastCommentAt->toUTC()) : std::nullopt;
    t->m_commentUnread = j.commentUnread;
    // Has to follow both the columns and the comment time, since it is computed from the two.
    t->updateActivity();
    return t;
}

// An empty field means "keep", so this can replace the latest comment but cannot clear it.
Task Task::copyWith(const TaskChanges &c) const
{
    Task t = *this;
    if (c.checklistTotal)
        t.m_checklistTotal = *c.checklistTotal;
    if (c.checklistDone)
        t.m_checklistDone = *c.checklistDone;
    if (c.lastCommentContent)
        t.m_lastCommentContent = c.lastCommentContent;
    if (c.lastCommentAuthor)
        t.m_lastCommentAuthor = c.lastCommentAuthor;
    if (c.lastCommentAt)
        t.m_lastCommentAt = c.lastCommentAt->toUTC();
    if (c.commentUnread)
        t.m_commentUnread = *c.commentUnread;
    t.updateActivity();
    return t;
}

// Title, priority and creator change only when the record holds text for them. The other columns
// listed go by presence: {"due_date": null} clears the due time, while a record without "due_date"
// keeps it. The id is not taken from the record.
Task Task::mergedWith(const QJsonObject &r) const
{
    Task t = *this;
    auto has = [&r](const char *key) { return r.contains(QLatin1String(key)); };
    auto value = [&r](const char *key) { return r.value(QLatin1String(key)); };
    if (value("title").isString())
        t.m_title = value("title").toString();
    if (value("priority").isString())
        t.m_priority = value("priority").toString();
    if (value("created_by").isString())
        t.m_createdBy = value("created_by").toString();
    if (has("description"))
        t.m_description = json::optText(value("description"));
    if (has("assigned_by"))
        t.m_assignedBy = json::optText(value("assigned_by"));
    if (has("assigned_to"))
        t.m_assignedTo = json::optText(value("assigned_to"));
    if (has("code"))
        t.m_code = json::optText(value("code"));
    if (has("category"))
        t.m_category = json::optText(value("category"));
    // A status that is present but null reopens a done task, because normalize turns it into in
    // progress.
    if (has("status"))
        t.m_status = TaskStatus::normalize(value("status"));
    if (has("assigned_by_ids"))
        t.m_assignedByIds = json::textElements(value("assigned_by_ids"));
    if (has("due_date"))
        t.m_dueDate = instant(value("due_date"));
    if (has("completed_at"))
        t.m_completedAt = instant(value("completed_at"));
    if (has("updated_at"))
        t.m_updatedAt = instant(value("updated_at"));
    if (has("pending_action"))
        t.m_pendingAction = pendingOf(value("pending_action"));
    // No updateActivity is needed, as neither the creation time nor the latest comment time was
    // touched.
    return t;
}

QString Task::ownerId() const
{
    return m_assignedBy && !m_assignedBy->isEmpty() ? *m_assignedBy : m_createdBy;
}

QStringList Task::ownerIds() const
{
    return m_assignedByIds.isEmpty() ? QStringList{ownerId()} : m_assignedByIds;
}

// The list wins over the single profile, which serves only when the list is empty; with neither,
// the result is empty. assigneeList follows the same rule.
QList<MiniProfile> Task::ownerList() const
{
    if (!m_assigners.isEmpty())
        return m_assigners;
    return m_assigner ? QList<MiniProfile>{*m_assigner} : QList<MiniProfile>{};
}

QList<MiniProfile> Task::assigneeList() const
{
    if (!m_assignees.isEmpty())
        return m_assignees;
    return m_assignee ? QList<MiniProfile>{*m_assignee} : QList<MiniProfile>{};
}

// The comparison is strict, so a task due exactly now is not yet overdue. QDateTime compares
// instants, so the stored UTC needs no conversion.
bool Task::isOverdue() const
{
    return isOpen() && m_dueDate && *m_dueDate < clock().now();
}

// A default-built task has an empty creator, which ownerIds would return; the guard keeps an empty
// user id from matching it.
bool Task::isOneOfOwners(const QString &userId) const
{
    return !userId.isEmpty() && ownerIds().contains(userId);
}

// A missing time counts as 0, so the other one decides: created at 1000 with a comment at 5000
// gives 5000, and without a comment 1000.
void Task::updateActivity()
{
    const qint64 created = m_createdAt ? m_createdAt->toMSecsSinceEpoch() : 0;
    const qint64 comment = m_lastCommentAt ? m_lastCommentAt->toMSecsSinceEpoch() : 0;
    m_activityMs = std::max(created, comment);
}

// An open task with activity 1000 precedes a done one with 9000; among open tasks, 5000 precedes
// 1000. Equal ids at the end give false both ways, as a strict ordering for sorting requires.
bool Task::sortsBefore(const Task &a, const Task &b)
{
    const int ra = a.isOpen() ? 0 : 1;
    const int rb = b.isOpen() ? 0 : 1;
    if (ra != rb)
        return ra < rb;
    if (a.m_activityMs != b.m_activityMs)
        return a.m_activityMs > b.m_activityMs;
    return a.m_id < b.m_id;
}

// The activity time is left out because it derives from two times that are compared. A new member
// must be added here by hand, or tasks differing only in it will compare equal.
bool Task::operator==(const Task &o) const
{
    return m_id == o.m_id && m_title == o.m_title && m_description == o.m_description && m_status == o.m_status
           && m_priority == o.m_priority && m_createdBy == o.m_createdBy && m_assignedBy == o.m_assignedBy
           && m_assignedByIds == o.m_assignedByIds && m_assignedTo == o.m_assignedTo && m_dueDate == o.m_dueDate
           && m_completedAt == o.m_completedAt && m_pendingAction == o.m_pendingAction
           && m_createdAt == o.m_createdAt && m_updatedAt == o.m_updatedAt && m_code == o.m_code
           && m_category == o.m_category && m_creator == o.m_creator && m_assignee == o.m_assignee
           && m_assignees == o.m_assignees && m_assigner == o.m_assigner && m_assigners == o.m_assigners
           && m_checklistTotal == o.m_checklistTotal && m_checklistDone == o.m_checklistDone
           && m_lastCommentContent == o.m_lastCommentContent && m_lastCommentAuthor == o.m_lastCommentAuthor
           && m_lastCommentAt == o.m_lastCommentAt && m_commentUnread == o.m_commentUnread;
}

} // namespace kv
