#pragma once

#include "features/tasks/models/task.h"
#include "supabase/postgrest.h"
#include "utils/result.h"

#include <QHash>
#include <QJsonArray>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

namespace kv {

namespace supabase {
class SupabaseClient;
}

// Subtask ids with their done flag, by task id.
using SubtaskCache = QHash<QString, QHash<QString, bool>>;

// The answers a load of the task list gathers: the task rows, then the people, the subtasks and the
// comment meta of those tasks.
struct TaskListAnswers
{
    QJsonArray taskRows;
    QJsonArray profileRows;
    QJsonArray subtaskRows;
    QJsonArray commentMetaRows;
};

// A loaded list with the caches it fills.
struct TaskListLoad
{
    QList<Task> tasks; // in the list's sort order
    QHash<QString, QString> names; // user id → display name, of the people read
    SubtaskCache subtasks;
    int skippedRows = 0; // rows without a text id or created_by
    bool noRows = false; // the task read found nothing (the caches are then left as they were)
};

// Joins the answers into tasks: people, subtask counts, latest comment and unread count (0 for
// `activeTaskId`), sorted. Rows that cannot be read are skipped and logged.
TaskListLoad buildTaskList(const TaskListAnswers &answers, const QString &activeTaskId);

// The read of the user's tasks: those they created, own or are assigned, as one "or" over five columns,
// newest first. None unless `me` is a UUID.
std::optional<supabase::PostgrestQuery> myTasksQuery(const supabase::SupabaseClient &client, const QString &me);

// Largest number of values sent in one "in" list; longer lists are split and the answers merged.
inline constexpr int kMaxInListValues = 100;

// Reads the user's tasks and what they join from the backend (one task query, then people, subtasks and
// comment meta together). Fails when the task read or the people read fails; a failed subtask or comment
// meta read counts as no rows.
QCoro::Task<Result<TaskListAnswers>> fetchTaskListAnswers(QString me);

} // namespace kv
