#pragma once

#include <QDateTime>
#include <QJsonObject>

namespace kv::devbackend {

// The demo tasks, made relative to `now` so that their due times stay past, today and later: open and
// done tasks, several owners and assignees, subtasks, comments and read marks (an.nguyen has unread
// comments on two tasks, four in all), and a task of other people that an.nguyen may not read. Added to
// `tables` (tasks, task_checklist, task_comments, task_comment_reads).
void addTaskSeed(QJsonObject &tables, const QDateTime &now);

} // namespace kv::devbackend
