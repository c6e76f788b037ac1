#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace kv {

// The desktop notifications the task list raises: title and body.
struct TaskNotice
{
    QString title;
    QString body;
    bool operator==(const TaskNotice &) const = default;
};

namespace task_notice {

// " · Hết hạn: HH:mm dd/MM/yyyy" for a `due_date` text that parses, else "".
QString dueSuffix(const QJsonValue &dueDate);
// The first `limit` code points followed by "…" when the text is longer; never cut inside a surrogate pair.
QString clip(const QString &text, int limit);

TaskNotice newTask(const QString &title, const QJsonValue &dueDate);
// To an owner (`toOwner`) or to an assignee, for the new stored status text.
TaskNotice statusChange(const QString &title, const QString &newStatus, bool toOwner);
TaskNotice newSubtask(const std::optional<QString> &subtaskTitle, const QJsonValue &dueDate);
// `author` none: someone outside the name cache.
TaskNotice newComment(const QString &taskTitle, const std::optional<QString> &author, const QString &content);

} // namespace task_notice

// Shows one on the desktop with the payload "task:" + the task id (failures are logged).
void showTaskNotice(const TaskNotice &notice, const QString &taskId);

} // namespace kv
