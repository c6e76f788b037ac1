/*
 * Wires the task list into the provider container and defines the small controllers the task
 * screens share. tasksProvider builds one TasksNotifier per signed-in user, and the unread count
 * and the filtered list both watch it, so a change of user rebuilds them too. The selection and
 * the filter are separate providers that depend on neither the user nor the list. Setters signal
 * only real changes.
 */
#include "features/tasks/providers/task_providers.h"

#include "providers/current_user.h"

namespace kv {

void SelectedTaskController::set(std::optional<QString> taskId)
{
    // Setting the same task again emits nothing, so views bound to taskId do not react to a
    // repeated selection.
    if (m_taskId == taskId)
        return;
    m_taskId = std::move(taskId);
    Q_EMIT changed();
}

void TaskFilterController::setStatus(const QString &status)
{
    if (m_filter.status == status)
        return;
    m_filter = m_filter.copyWith(status);
    Q_EMIT changed();
}

FilteredTasks::FilteredTasks(std::shared_ptr<TasksNotifier> tasks, std::shared_ptr<TaskFilterController> filter)
    : m_tasks(std::move(tasks)), m_filter(std::move(filter))
{
    // The proxy stores a raw pointer to its source; m_tasks shares ownership and keeps the
    // notifier alive for as long as the proxy uses it.
    setSourceModel(m_tasks.get());
    setDynamicSortFilter(true);
    // The source model does not change when only the filter does, so the rows have to be tested
    // again explicitly.
    connect(m_filter.get(), &TaskFilterController::changed, this, [this] { invalidateFilter(); });
    connect(m_tasks.get(), &TasksNotifier::stateChanged, this, &FilteredTasks::stateChanged);
}

bool FilteredTasks::filterAcceptsRow(int sourceRow, const QModelIndex &) const
{
    // Reads the tasks directly instead of through model roles, so the row number must index the
    // same list the model shows; a row outside it is refused.
    const TaskRows all = m_tasks->tasks();
    if (sourceRow < 0 || sourceRow >= all.size())
        return false;
    const bool wantDone = m_filter->status() == TaskStatus::kDone;
    return wantDone ? all.at(sourceRow).status() == TaskStatus::kDone : all.at(sourceRow).isOpen();
}

const Provider<TasksNotifier> tasksProvider{
    QStringLiteral("tasksProvider"),
    [](Ref &ref) {
        // Watching the id, not the profile, is what makes a new notifier on a change of user and
        // only then.
        const QString me = *ref.watch(currentUserIdProvider);
        auto notifier = std::make_shared<TasksNotifier>(ref, me);
        // The callbacks hold the notifier weakly: a strong pointer in them would keep a replaced
        // notifier alive through its own listeners.
        std::weak_ptr<TasksNotifier> weak = notifier;
        ref.onDispose([weak] {
            if (auto n = weak.lock())
                n->dispose();
        });
        if (!me.isEmpty()) {
            // A change of the user's own profile reloads the list in place (a diff), so that views keep
            // their rows; only a change of user makes a new list.
            ref.listen<std::optional<Profile>>(currentProfileProvider, [weak](const std::shared_ptr<std::optional<Profile>> &) {
                if (auto n = weak.lock(); n && n->hasList())
                    n->refresh();
            });
            // Shared between calls of the listener, so that each one can pass the old state along
            // with the new. It stays empty until a state is known, and onVisibilityChanged then
            // receives no previous state.
            auto previous = std::make_shared<std::optional<AppVisibilityState>>();
            if (const auto now = ref.read(appVisibilityProvider))
                *previous = *now;
            ref.listen<AppVisibilityState>(appVisibilityProvider,
                                           [weak, previous](const std::shared_ptr<AppVisibilityState> &next) {
                                               if (!next)
                                                   return;
                                               if (auto n = weak.lock())
                                                   n->onVisibilityChanged(*previous, *next);
                                               *previous = *next;
                                           });
        }
        // Started after the listeners are in place, and also when nobody is signed in, in which
        // case none of them were added.
        notifier->start();
        return notifier;
    },
    ProviderLifetime::KeepAlive};

const Provider<int> myTaskCountProvider{
    QStringLiteral("myTaskCountProvider"),
    [](Ref &ref) {
        const std::shared_ptr<TasksNotifier> tasks = ref.watch(tasksProvider);
        if (!tasks)
            return std::make_shared<int>(0);
        TasksNotifier *n = tasks.get();
        // Holds the last published count. tasksChanged can fire for changes that leave the sum
        // alone, and watchers are told only when it differs.
        auto last = std::make_shared<int>(n->unreadCommentCount());
        const QMetaObject::Connection c = QObject::connect(n, &TasksNotifier::tasksChanged, n, [ref, n, last]() mutable {
            const int now = n->unreadCommentCount();
            if (now == *last)
                return;
            *last = now;
            ref.setValue(std::make_shared<int>(now));
        });
        // The notifier is the connection's context and can outlive this value, so the connection
        // must be cut here or the lambda would go on using a disposed ref.
        ref.onDispose([c] { QObject::disconnect(c); });
        return std::make_shared<int>(*last);
    },
    ProviderLifetime::KeepAlive};

const Provider<SelectedTaskController> selectedTaskProvider{
    QStringLiteral("selectedTaskProvider"), [](Ref &) { return std::make_shared<SelectedTaskController>(); },
    ProviderLifetime::KeepAlive};

const Provider<TaskFilterController> taskFilterProvider{
    QStringLiteral("taskFilterProvider"), [](Ref &) { return std::make_shared<TaskFilterController>(); },
    ProviderLifetime::KeepAlive};

const Provider<FilteredTasks> filteredTasksProvider{
    QStringLiteral("filteredTasksProvider"),
    [](Ref &ref) { return std::make_shared<FilteredTasks>(ref.watch(tasksProvider), ref.watch(taskFilterProvider)); },
    ProviderLifetime::KeepAlive};

} // namespace kv
