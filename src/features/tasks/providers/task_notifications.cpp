/*
 * Builds the Vietnamese texts of the task notifications and hands them to the desktop. The
 * functions in task_notice only turn values into a title and a body, so they can be used without
 * showing anything. showTaskNotice starts the display as a coroutine and returns without waiting
 * for its result.
 */
#include "features/tasks/providers/task_notifications.h"

#include "features/tasks/models/task.h"
#include "models/wire_time.h"
#include "services/push/push_service.h"
#include "utils/log.h"
#include "utils/text/formatters.h"

namespace kv {

namespace task_notice {

// Callers append the result without a test of their own: a null, non-text or unparsable date
// simply adds nothing.
QString dueSuffix(const QJsonValue &dueDate)
{
    if (!dueDate.isString())
        return {};
    const std::optional<QDateTime> due = parseWireTime(dueDate.toString());
    return due ? QStringLiteral(" · Hết hạn: ") + Formatters::dateTime(*due) : QString();
}

QString clip(const QString &text, int limit)
{
    // The limit is tested before each code point is counted, so a text of exactly `limit` points
    // is returned whole. With limit 2, "ab" stays "ab" and "abc" becomes "ab…". A surrogate pair
    // advances the index by two but counts as one point.
    int points = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (points == limit)
            return text.left(i) + QStringLiteral("…");
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        ++points;
    }
    return text;
}

TaskNotice newTask(const QString &title, const QJsonValue &dueDate)
{
    return {QStringLiteral("Bạn có nhiệm vụ"), title + dueSuffix(dueDate)};
}

TaskNotice statusChange(const QString &title, const QString &newStatus, bool toOwner)
{
    // "in_progress" has its own heading only for an owner; an assignee gets the general one, as
    // does any other status.
    QString heading;
    if (newStatus == QLatin1String("todo"))
        heading = QStringLiteral("Nhiệm vụ đặt về Chờ làm");
    else if (newStatus == QLatin1String("done"))
        heading = QStringLiteral("Nhiệm vụ đã hoàn thành");
    else if (toOwner && newStatus == QLatin1String("in_progress"))
        heading = QStringLiteral("Người nhận bắt đầu làm");
    else
        heading = QStringLiteral("Nhiệm vụ cập nhật");
    return {heading, QLatin1Char('[') + title + QStringLiteral("] ") + TaskStatus::label(newStatus)};
}

TaskNotice newSubtask(const std::optional<QString> &subtaskTitle, const QJsonValue &dueDate)
{
    return {QStringLiteral("Bạn có việc con"), subtaskTitle.value_or(QStringLiteral("Việc con")) + dueSuffix(dueDate)};
}

TaskNotice newComment(const QString &taskTitle, const std::optional<QString> &author, const QString &content)
{
    const QString title = QLatin1Char('[') + (taskTitle.isEmpty() ? QStringLiteral("Nhiệm vụ") : taskTitle)
                          + QStringLiteral("] ") + author.value_or(QStringLiteral("Ai đó")) + QStringLiteral(" bình luận");
    // A comment without text is announced as a picture.
    return {title, content.isEmpty() ? QStringLiteral("📷 Ảnh") : clip(content, 80)};
}

} // namespace task_notice

namespace {

// Both parameters are taken by value because the coroutine can outlive the call that started it;
// references would dangle after the co_await.
QCoro::Task<> show(TaskNotice notice, QString taskId)
{
    const Result<void> r = co_await PushService::showTaskNotification(notice.title, notice.body, taskId);
    if (!r.ok())
        logLine(u"[tasks] ", QStringLiteral("không hiện được thông báo nhiệm vụ (bỏ qua): ") + r.error().toString());
}

} // namespace

void showTaskNotice(const TaskNotice &notice, const QString &taskId)
{
    // The returned task is dropped on purpose: no caller waits, and a failure shows up only in the
    // log.
    show(notice, taskId);
}

} // namespace kv
