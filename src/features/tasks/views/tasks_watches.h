/*
 * Binds each watch class to one tasks provider, passed to ProviderWatch in the constructor, and
 * exposes what it holds to QML as a typed `value`. The valueChanged signal named by the properties
 * is inherited from ProviderWatch, so bindings on `value` re-read it when the base emits. The
 * pointer types are made known to QML in tasks_types.h.
 */
#pragma once

#include "features/tasks/providers/task_providers.h"
#include "views/provider_watch.h"

namespace kv {

// Typed handles of the tasks feature's providers for views (see ProviderWatch).

class TasksWatch : public kv::ProviderWatch
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kv::TasksNotifier *value READ value NOTIFY valueChanged)
public:
    explicit TasksWatch(QObject *parent = nullptr) : ProviderWatch(tasksProvider, parent) {}
    // The type given to valueAs has to agree with the provider named in the constructor and with
    // the property's type; change the three together.
    TasksNotifier *value() const { return valueAs<TasksNotifier>(); }
};

class FilteredTasksWatch : public kv::ProviderWatch
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kv::FilteredTasks *value READ value NOTIFY valueChanged)
public:
    explicit FilteredTasksWatch(QObject *parent = nullptr) : ProviderWatch(filteredTasksProvider, parent) {}
    FilteredTasks *value() const { return valueAs<FilteredTasks>(); }
};

class SelectedTaskWatch : public kv::ProviderWatch
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kv::SelectedTaskController *value READ value NOTIFY valueChanged)
public:
    explicit SelectedTaskWatch(QObject *parent = nullptr) : ProviderWatch(selectedTaskProvider, parent) {}
    SelectedTaskController *value() const { return valueAs<SelectedTaskController>(); }
};

class TaskFilterWatch : public kv::ProviderWatch
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kv::TaskFilterController *value READ value NOTIFY valueChanged)
public:
    explicit TaskFilterWatch(QObject *parent = nullptr) : ProviderWatch(taskFilterProvider, parent) {}
    TaskFilterController *value() const { return valueAs<TaskFilterController>(); }
};

} // namespace kv
