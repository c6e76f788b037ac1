#pragma once

#include "features/tasks/models/task.h"
#include "features/tasks/models/task_detail_records.h"

#include <QList>
#include <QString>

#include <optional>

namespace kv {

// How the subtasks of "Công việc cần làm" are listed and what each row offers its viewer.

// Rows shown while the list is collapsed.
constexpr int kSubtasksShownCollapsed = 7;

// Open subtasks before done ones; within each group those with a due first, earliest first (equal dues
// keep their order), then those without one by sort order.
QList<TaskChecklistItem> sortedSubtasks(QList<TaskChecklistItem> items);

// The status a row shows: the subtask's status text, "in_progress" when it has none.
QString subtaskShownStatus(const TaskChecklistItem &item);

// What the signed-in user may do on one subtask row. Nobody signed in, or a task not in the user's list,
// may do nothing.
struct SubtaskRowControls
{
    bool statusButton = false; // "Hoàn thành" / "Mở lại"
    bool claim = false;        // "Nhận làm"
    bool manage = false;       // "Sửa task con", "Xoá task con"
    bool operator==(const SubtaskRowControls &) const = default;
};
SubtaskRowControls subtaskRowControls(const std::optional<QString> &me, const std::optional<Task> &task,
                                      const TaskChecklistItem &item);

} // namespace kv
