/*
 * Sorts subtasks for display and works out the status and the controls of one row. The functions
 * keep no state; the controls build on the shown status, so a subtask without a status counts as
 * open in both.
 */
#include "features/tasks/sections/subtask_rows.h"

#include <algorithm>

namespace kv {

QList<TaskChecklistItem> sortedSubtasks(QList<TaskChecklistItem> items)
{
    // Stable, so subtasks that tie on everything compared keep their incoming order.
    std::stable_sort(items.begin(), items.end(), [](const TaskChecklistItem &a, const TaskChecklistItem &b) {
        if (a.done() != b.done())
            return !a.done();
        const auto &da = a.dueDate();
        const auto &db = b.dueDate();
        // Sort order counts only when neither has a due: a subtask due tomorrow with order 9 comes
        // before one without a due and order 1.
        if (da || db) {
            if (!da)
                return false;
            if (!db)
                return true;
            return *da < *db;
        }
        return a.sortOrder() < b.sortOrder();
    });
    return items;
}

QString subtaskShownStatus(const TaskChecklistItem &item)
{
    const QString status = item.status().value_or(QString());
    return status.isEmpty() ? TaskStatus::kInProgress : status;
}

SubtaskRowControls subtaskRowControls(const std::optional<QString> &me, const std::optional<Task> &task,
                                      const TaskChecklistItem &item)
{
    if (!me || me->isEmpty() || !task)
        return {};
    const QString &id = *me;
    // An absent assignee never equals the id, so an unassigned subtask grants nothing here.
    bool mayWork = task->createdBy() == id || task->isOneOfOwners(id) || item.assigneeId() == id;
    if (!mayWork)
        for (const MiniProfile &p : task->assigneeList())
            if (p.id() == id) {
                mayWork = true;
                break;
            }
    const bool mayManage = task->isOneOfOwners(id) || item.createdBy() == id;
    const bool open = TaskStatus::normalize(subtaskShownStatus(item)) != TaskStatus::kDone;
    SubtaskRowControls c;
    c.statusButton = mayWork;
    // An absent and an empty assignee id both count as free to claim.
    c.claim = mayWork && open && item.assigneeId().value_or(QString()).isEmpty();
    // Managing is narrower than working: a mere member who did not create the subtask gets no edit
    // or delete, and nobody gets them once it is done.
    c.manage = mayManage && open;
    return c;
}

} // namespace kv
