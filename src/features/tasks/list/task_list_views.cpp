/*
 * Gives the task list screens a reload and a retry through the provider container found on
 * completion. A refresh awaits the tasks notifier and keeps a flag set meanwhile, while a retry
 * invalidates the provider.
 */
#include "features/tasks/list/task_list_views.h"

#include "features/tasks/providers/task_providers.h"
#include "views/provider_watch.h"

#include <QQmlEngine>

#include <QCoro/QCoroTask>

namespace kv {

TaskTiles *TaskTiles::create(QQmlEngine *engine, QJSEngine *)
{
    return new TaskTiles(engine);
}

TasksListState::TasksListState(QObject *parent) : QObject(parent) {}

void TasksListState::componentComplete()
{
    ProviderScope *scope = ProviderWatch::scopeOf(qmlEngine(this));
    attach(scope ? &scope->container() : nullptr);
}

void TasksListState::attach(ProviderContainer *container)
{
    // The first container that is not null stays, so one attached by hand survives completion.
    if (!m_container)
        m_container = container;
}

void TasksListState::refresh()
{
    if (!m_container || m_refreshing)
        return;
    const std::shared_ptr<TasksNotifier> tasks = m_container->read(tasksProvider);
    if (!tasks)
        return;
    m_refreshing = true;
    Q_EMIT refreshingChanged();
    QPointer<TasksListState> self(this);
    // The coroutine takes its values as parameters: captures would die with the temporary lambda
    // at the first suspension.
    [](std::shared_ptr<TasksNotifier> tasks, QPointer<TasksListState> self) -> QCoro::Task<> {
        co_await tasks->refresh();
        if (!self)
            co_return;
        self->m_refreshing = false;
        Q_EMIT self->refreshingChanged();
    }(tasks, self);
}

void TasksListState::retry()
{
    if (m_container)
        m_container->invalidate(tasksProvider);
}

} // namespace kv
