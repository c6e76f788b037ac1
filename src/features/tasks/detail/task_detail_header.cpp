/*
 * Derives the whole task header from plain values: the task, the user id, the subtasks and the
 * acknowledgements go in, and one filled view comes out. Role and completion flags are computed
 * first, because the buttons, the hint and the menu are then chosen from them. Nothing is kept
 * between calls, so a caller has to run it again when an input changes.
 */
#include "features/tasks/detail/task_detail_header.h"

#include "features/tasks/providers/deadline_ack_providers.h"

namespace kv {

TaskHeaderView TaskHeaderView::of(const Task &task, const std::optional<QString> &userId,
                                  const QList<TaskChecklistItem> &subtasks, const QList<DeadlineAck> &acks)
{
    TaskHeaderView v;
    const QString me = userId.value_or(QString());
    const bool signedIn = !me.isEmpty();
    v.owner = task.isOneOfOwners(me);
    bool assignee = false;
    // The signedIn test keeps a missing user id, held here as "", from matching an assignee whose
    // id is empty too.
    for (const MiniProfile &p : task.assigneeList())
        assignee = assignee || (signedIn && p.id() == me);
    v.member = signedIn && (task.createdBy() == me || v.owner || assignee);

    v.hasSubtasks = !subtasks.isEmpty();
    QList<std::optional<QString>> statuses;
    statuses.reserve(subtasks.size());
    for (const TaskChecklistItem &s : subtasks) {
        const auto &st = s.status();
        // A missing or empty status is passed on as in progress, so a subtask without one is not
        // taken for finished.
        statuses.append(st && !st->isEmpty() ? st : std::optional<QString>(TaskStatus::kInProgress));
    }
    v.allSubtasksDone = v.hasSubtasks && TaskStatus::allSubtasksDone(statuses);
    const bool done = task.status() == TaskStatus::kDone;
    v.awaitingConfirmation = v.allSubtasksDone && !done;
    v.reportedIds = reportedDoneAckUserIds(acks, task.dueDate());
    v.someoneReported = !v.reportedIds.isEmpty();
    v.iReported = signedIn && v.reportedIds.contains(me);
    // With three subtasks of which two are done this is false, and neither Close nor ReportDone is
    // offered.
    v.mayClose = !v.hasSubtasks || v.allSubtasksDone;

    if (v.mayClose && v.owner && !done) {
        v.actions.append({TaskHeaderAction::Close,
                          v.someoneReported || v.awaitingConfirmation ? QStringLiteral("Xác nhận hoàn thành")
                                                                      : QStringLiteral("Hoàn thành"),
                          true, true});
    }
    // The !v.owner test makes this branch and the Close branch exclude each other. A member who
    // has already reported keeps a disabled button, which runAction() skips.
    if (v.mayClose && v.member && !v.owner && !done) {
        v.actions.append(v.iReported ? TaskHeaderAction{TaskHeaderAction::ReportDone, QStringLiteral("Đã báo xong"), false, false}
                                     : TaskHeaderAction{TaskHeaderAction::ReportDone, QStringLiteral("Báo đã xong"), true, true});
    }
    if (v.member && done)
        v.actions.append({TaskHeaderAction::Reopen, QStringLiteral("Mở lại"), false, true});

    if (v.hasSubtasks) {
        if (!v.awaitingConfirmation) {
            v.hint = QStringLiteral("Khi mọi việc con xong, người giao việc cần xác nhận để đóng nhiệm vụ.");
        } else if (v.owner) {
            v.hint = QStringLiteral("Tất cả việc con đã xong — bấm \"Xác nhận hoàn thành\" để đóng nhiệm vụ.");
            v.hintStrong = true;
        } else {
            v.hint = QStringLiteral("Tất cả việc con đã xong — đang chờ người giao việc xác nhận hoàn thành.");
            v.hintStrong = true;
        }
    }
    v.showMenu = v.owner;
    v.menuCanEdit = v.owner && !done;
    return v;
}

} // namespace kv
