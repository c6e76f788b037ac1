#pragma once

#include "features/tasks/models/task.h"
#include "features/tasks/providers/tasks_notifier.h"
#include "router/split_selection.h"
#include "state/provider.h"

#include <QObject>
#include <QSortFilterProxyModel>
#include <QString>

namespace kv {

// The task shown in the detail panel of the wide tasks view; none at start. It stays open through a
// change of layout as the task page "/tasks/<id>" (SplitSelection).
class SelectedTaskController : public SplitSelection
{
    Q_OBJECT
    Q_PROPERTY(QString taskId READ taskIdText WRITE setTaskIdText NOTIFY changed)

public:
    SelectedTaskController() : SplitSelection(QStringLiteral("/tasks/:taskId")) {}
    const std::optional<QString> &taskId() const { return m_taskId; }
    void set(std::optional<QString> taskId);
    // Declared here as well so that the views' type checks see it on this type.
    Q_INVOKABLE void followWidth(QObject *router, bool wide) { SplitSelection::followWidth(router, wide); }

Q_SIGNALS:
    void changed();

protected:
    std::optional<QString> selectedItem() const override { return m_taskId; }
    void selectItem(const QString &id) override { set(id); }

private:
    QString taskIdText() const { return m_taskId.value_or(QString()); }
    void setTaskIdText(const QString &id) { set(id.isEmpty() ? std::nullopt : std::optional<QString>(id)); }
    std::optional<QString> m_taskId;
};

// The list filter of the task screens; starts on "doing".
class TaskFilterController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString status READ status WRITE setStatus NOTIFY changed)

public:
    const TaskFilter &filter() const { return m_filter; }
    QString status() const { return m_filter.status; }
    Q_INVOKABLE void setStatus(const QString &status);

Q_SIGNALS:
    void changed();

private:
    TaskFilter m_filter;
};

// The task list through the filter: done tasks for "done", open tasks for any other status, in the list's
// order; the list's state passes through.
class FilteredTasks : public QSortFilterProxyModel
{
    Q_OBJECT
    Q_PROPERTY(kv::TasksNotifier::LoadState state READ state NOTIFY stateChanged)

public:
    FilteredTasks(std::shared_ptr<TasksNotifier> tasks, std::shared_ptr<TaskFilterController> filter);
    TasksNotifier::LoadState state() const { return m_tasks->state(); }

Q_SIGNALS:
    void stateChanged();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    std::shared_ptr<TasksNotifier> m_tasks;
    std::shared_ptr<TaskFilterController> m_filter;
};

// The signed-in user's tasks; lives as long as the container, rebuilt when the user or their profile changes.
extern const Provider<TasksNotifier> tasksProvider;
// The sum of unread task comments over the list (0 while no list is loaded).
extern const Provider<int> myTaskCountProvider;
extern const Provider<SelectedTaskController> selectedTaskProvider;
extern const Provider<TaskFilterController> taskFilterProvider;
extern const Provider<FilteredTasks> filteredTasksProvider;

} // namespace kv
