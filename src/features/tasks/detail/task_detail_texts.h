#pragma once

#include "features/tasks/models/task_detail_records.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace kv {

// The fixed texts of the detail page: activity labels, the deadline procedures' result codes, the
// priority labels and the status actions offered on a subtask.

// The label of an activity code ("status_change" → "Đổi trạng thái"); an unknown code is its own label.
QString taskActivityActionLabel(const QString &code);
// The message for a deadline procedure's result code; "Có lỗi, thử lại" for any code not listed.
QString deadlineErrorText(const QString &code);
// "Thấp", "Trung bình", "Cao", else the value itself.
QString taskPriorityLabel(const QString &priority);

// A status action of a subtask: its label (shown or used as tooltip), whether it is the emphasised form,
// and the status it writes.
struct TaskStatusAction
{
    QString label;
    bool primary = false;
    QString target;
    bool operator==(const TaskStatusAction &) const = default;
};
// "Mở lại" (to "in_progress") for a done status, else "Hoàn thành" (to "done"); the status is normalised.
QList<TaskStatusAction> taskStatusActions(const std::optional<QString> &status);

// One entry of the activity log as shown: author, avatar, label, detail ("" without one) and the relative
// time at `now` ("Vừa xong", "1 phút", …).
QVariantMap taskActivityEntry(const TaskActivityLog &entry);

} // namespace kv
