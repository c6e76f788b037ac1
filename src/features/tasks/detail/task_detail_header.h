#pragma once

#include "features/tasks/models/task.h"
#include "features/tasks/models/task_detail_records.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace kv {

// One button of the detail page's header.
struct TaskHeaderAction
{
    enum Kind { Close, ReportDone, Reopen };
    Kind kind = Close;
    QString label;        // "Hoàn thành", "Xác nhận hoàn thành", "Báo đã xong", "Đã báo xong", "Mở lại"
    bool primary = true;  // filled; outlined otherwise
    bool enabled = true;  // "Đã báo xong" is shown disabled
    bool operator==(const TaskHeaderAction &) const = default;
};

// What the detail page's header derives from the task, the signed-in user, the subtasks (empty while not
// loaded) and the deadline acknowledgements (empty while not loaded): who the user is to the task, whether
// it may be closed, who reported it done for the current due, and from that the buttons, the subtask hint
// and the owners' menu.
struct TaskHeaderView
{
    bool member = false;
    bool owner = false;
    bool hasSubtasks = false;
    bool allSubtasksDone = false;
    bool awaitingConfirmation = false;
    QStringList reportedIds;
    bool someoneReported = false;
    bool iReported = false;
    bool mayClose = false;

    QList<TaskHeaderAction> actions;
    QString hint;             // "" without subtasks
    bool hintStrong = false;  // awaiting confirmation: primary colour, semi-bold
    bool showMenu = false;    // owners only
    bool menuCanEdit = false; // "Sửa nhiệm vụ" while the task is open

    static TaskHeaderView of(const Task &task, const std::optional<QString> &userId,
                             const QList<TaskChecklistItem> &subtasks, const QList<DeadlineAck> &acks);
};

} // namespace kv
