/*
 * Turns task statuses, priorities and action labels into colours, icon names and display texts.
 * QML calls these lookups on the instance from create(), C++ drawing code on the shared palette().
 * The class has no fields, so both give the same answers.
 */
#include "features/tasks/views/task_colors.h"

#include "features/tasks/detail/task_detail_texts.h"
#include "features/tasks/models/task.h"

#include <QQmlEngine>

namespace kv {

TaskColors *TaskColors::create(QQmlEngine *engine, QJSEngine *)
{
    return new TaskColors(engine);
}

const TaskColors &TaskColors::palette()
{
    static const TaskColors colors(nullptr);
    return colors;
}

QColor TaskColors::status(const QString &status) const
{
    return status == TaskStatus::kDone ? accent() : open();
}

QColor TaskColors::priority(const QString &priority) const
{
    if (priority == u"medium")
        return QColor(0xD9, 0x77, 0x06);
    if (priority == u"high")
        return danger();
    return QColor(0x6B, 0x72, 0x80);
}

QColor TaskColors::action(const QString &label, const QColor &muted) const
{
    return label == u"Mở lại" ? muted : accent();
}

QString TaskColors::actionIcon(const QString &label, bool labelButton) const
{
    // Labels are matched as exact display text, so a label reworded elsewhere but not here falls
    // through to "arrow-right".
    if (label == u"Hoàn thành")
        return QStringLiteral("check");
    if (label == u"Mở lại")
        return QStringLiteral("refresh");
    if (labelButton && (label == u"Báo đã xong" || label == u"Đã báo xong" || label == u"Xác nhận hoàn thành"))
        return QStringLiteral("check");
    return QStringLiteral("arrow-right");
}

QString TaskColors::statusLabel(const QString &status) const
{
    // Normalised first, while status() compares the raw value, so text and colour can follow
    // different spellings.
    return TaskStatus::label(TaskStatus::normalize(status));
}

QString TaskColors::priorityLabel(const QString &priority) const
{
    return taskPriorityLabel(priority);
}

} // namespace kv
