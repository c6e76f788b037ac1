#pragma once

#include "features/tasks/list/task_tile_view.h"
#include "features/tasks/models/task.h"
#include "features/tasks/providers/task_providers.h"

#include <QtQml/qqml.h>

namespace kv {

// The tasks feature's provider objects as view types: views get them from the watches, never create them.

struct TaskListModelForeign
{
    Q_GADGET
    QML_FOREIGN(kv::TaskListModel)
    QML_NAMED_ELEMENT(TaskListModel)
    QML_UNCREATABLE("Provided by its provider")
};

struct TasksNotifierForeign
{
    Q_GADGET
    QML_FOREIGN(kv::TasksNotifier)
    QML_NAMED_ELEMENT(TasksNotifier)
    QML_UNCREATABLE("Provided by its provider")
};

struct FilteredTasksForeign
{
    Q_GADGET
    QML_FOREIGN(kv::FilteredTasks)
    QML_NAMED_ELEMENT(FilteredTasks)
    QML_UNCREATABLE("Provided by its provider")
};

struct SelectedTaskControllerForeign
{
    Q_GADGET
    QML_FOREIGN(kv::SelectedTaskController)
    QML_NAMED_ELEMENT(SelectedTaskController)
    QML_UNCREATABLE("Provided by its provider")
};

struct TaskFilterControllerForeign
{
    Q_GADGET
    QML_FOREIGN(kv::TaskFilterController)
    QML_NAMED_ELEMENT(TaskFilterController)
    QML_UNCREATABLE("Provided by its provider")
};

// One task as a view value (`task`): rows give it through their `task` role.
struct TaskForeign
{
    Q_GADGET
    QML_FOREIGN(kv::Task)
    QML_VALUE_TYPE(task)
};

// What a task list row shows (`taskTile`), worked out by the row (TaskTileCard.tileText).
struct TaskTileViewForeign
{
    Q_GADGET
    QML_FOREIGN(kv::TaskTileView)
    QML_VALUE_TYPE(taskTile)
};

} // namespace kv
