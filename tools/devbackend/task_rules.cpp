#include "rpc_procedures.h"

#include "table_store.h"

#include <QJsonArray>

namespace kv::devbackend {

namespace {

const QString kTasks = QStringLiteral("tasks");

bool holds(const QJsonValue &value, const QString &uid)
{
    return value.isArray() ? value.toArray().contains(QJsonValue(uid)) : value.toString() == uid;
}

const QJsonObject *taskOf(const TableStore &store, const QJsonObject &row)
{
    return store.find(kTasks, QJsonObject{{QStringLiteral("id"), row.value(QStringLiteral("task_id"))}});
}

// The task's owners as the client reads them: `assigned_by_ids` when it holds any, else `assigned_by`
// when set, else the creator.
bool ownsTask(const QJsonObject &task, const QString &uid)
{
    const QJsonArray ids = task.value(QStringLiteral("assigned_by_ids")).toArray();
    if (!ids.isEmpty())
        return ids.contains(QJsonValue(uid));
    const QString by = task.value(QStringLiteral("assigned_by")).toString();
    return (by.isEmpty() ? task.value(QStringLiteral("created_by")).toString() : by) == uid;
}

bool inTask(const QJsonObject &task, const QString &uid)
{
    for (const char *column : {"created_by", "assigned_by", "assigned_by_ids", "assigned_to", "assigned_to_ids"})
        if (holds(task.value(QString::fromLatin1(column)), uid))
            return true;
    return false;
}

// A subtask is managed (renamed, given to someone, deleted) by the task's owners and its own creator.
bool managesSubtask(const TableStore &store, const AuthContext &caller, const QJsonObject &row)
{
    if (!caller.isUser())
        return false;
    if (row.value(QStringLiteral("created_by")).toString() == caller.uid)
        return true;
    const QJsonObject *task = taskOf(store, row);
    return task && ownsTask(*task, caller.uid);
}

// A subtask is worked on (its status, a claim) by the task's people and its own assignee.
bool worksOnSubtask(const TableStore &store, const AuthContext &caller, const QJsonObject &row)
{
    if (!caller.isUser())
        return false;
    if (row.value(QStringLiteral("assignee_id")).toString() == caller.uid)
        return true;
    const QJsonObject *task = taskOf(store, row);
    return task && inTask(*task, caller.uid);
}

// The entries of a comment's likes other than the caller's, in order; nothing when it is no list of texts.
std::optional<QJsonArray> othersLikes(const QJsonValue &likes, const QString &uid)
{
    if (!likes.isArray() && !likes.isNull() && !likes.isUndefined())
        return std::nullopt;
    QJsonArray others;
    for (const QJsonValue &id : likes.toArray()) {
        if (!id.isString())
            return std::nullopt;
        if (id.toString() != uid)
            others.append(id);
    }
    return others;
}

} // namespace

void installTaskRuleChecks(TableStore &store)
{
    store.addRuleCheck(QStringLiteral("subtask_manager"), managesSubtask);
    store.addRuleCheck(QStringLiteral("subtask_worker"), worksOnSubtask);
    // Someone who does not manage a subtask gives it only to themselves, and only while nobody has it.
    store.addChangeCheck(QStringLiteral("task_checklist"),
                         [](const TableStore &s, const AuthContext &caller, const QJsonObject &row, const QJsonObject &old) {
                             const QJsonValue assignee = row.value(QStringLiteral("assignee_id"));
                             if (assignee == old.value(QStringLiteral("assignee_id")) || managesSubtask(s, caller, old))
                                 return true;
                             return old.value(QStringLiteral("assignee_id")).isNull() && assignee.toString() == caller.uid;
                         });
    // A new comment is liked by nobody but, at most, its author.
    store.addRuleCheck(QStringLiteral("own_likes"), [](const TableStore &, const AuthContext &caller, const QJsonObject &row) {
        const std::optional<QJsonArray> others = othersLikes(row.value(QStringLiteral("likes")), caller.uid);
        return others && others->isEmpty();
    });
    // A like adds or removes the caller's own id and leaves everyone else's as they were.
    store.addChangeCheck(QStringLiteral("task_comments"),
                         [](const TableStore &, const AuthContext &caller, const QJsonObject &row, const QJsonObject &old) {
                             const QJsonValue likes = row.value(QStringLiteral("likes"));
                             if (likes == old.value(QStringLiteral("likes")))
                                 return true;
                             const std::optional<QJsonArray> before = othersLikes(old.value(QStringLiteral("likes")), caller.uid);
                             const std::optional<QJsonArray> after = othersLikes(likes, caller.uid);
                             return before && after && *before == *after;
                         });
}

} // namespace kv::devbackend
