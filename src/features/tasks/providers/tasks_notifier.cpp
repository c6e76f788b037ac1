// The task list's loads and reloads: the first load, single-flight reloads, the debounced reload, the
// foreground reload and the read marks. Live updates are in tasks_live.cpp.
#include "features/tasks/providers/tasks_notifier.h"

#include "features/tasks/providers/active_task.h"
#include "features/tasks/providers/feature_task_seams.h"
#include "supabase/realtime/realtime_client.h"
#include "supabase/supabase_client.h"
#include "utils/log.h"

#include <QJsonObject>
#include <QRandomGenerator>

namespace kv {

namespace {

const QString kTasksNotifierLog = QStringLiteral("[tasks] ");

// The source sits in a function-local static, so it is created at first use and one setting is
// shared by all notifiers. An empty function selects the random delay in resyncDelayMs().
std::function<int()> &resyncDelaySource()
{
    static std::function<int()> source;
    return source;
}

} // namespace

TasksNotifier::TasksNotifier(Ref ref, QString me, QObject *parent)
    : TaskListModel(parent), m_ref(std::move(ref)), m_me(std::move(me))
{
}

TasksNotifier::~TasksNotifier()
{
    dispose();
}

void TasksNotifier::setResyncDelaySource(std::function<int()> source)
{
    resyncDelaySource() = std::move(source);
}

void TasksNotifier::start()
{
    // Without a user there is nothing to wait for, so the empty list counts as loaded and the
    // state goes straight to Data.
    if (m_me.isEmpty()) {
        m_hasList = true;
        setState(LoadState::Data);
        return;
    }
    subscribe();
    firstLoad();
}

void TasksNotifier::dispose()
{
    // The destructor calls dispose() again, so a second call must do nothing.
    if (m_disposed)
        return;
    m_disposed = true;
    m_reconcileTimer.stop();
    m_resyncTimer.stop();
    if (m_channel) {
        supabase::RealtimeChannel *channel = m_channel;
        m_channel.clear();
        if (supabase::SupabaseClient *client = supabase::supabaseClient())
            client->removeChannel(channel);
    }
    if (m_running) {
        // The result is moved out of m_running before waiters wake: isReloading() is already false
        // then, and a waiter that calls refresh() again returns at once on m_disposed.
        auto running = std::move(m_running);
        running->set(false); // waiters go on; the loop drops its answer
    }
}

int TasksNotifier::unreadCommentCount() const
{
    int sum = 0;
    for (const Task &t : tasks())
        sum += t.commentUnread();
    return sum;
}

void TasksNotifier::setState(LoadState state, const QString &error)
{
    // A repeated state with the same text emits nothing. Going to Data uses the default empty text
    // and so clears an earlier error.
    if (m_state == state && m_error == error)
        return;
    m_state = state;
    m_error = error;
    Q_EMIT stateChanged();
}

QCoro::Task<> TasksNotifier::firstLoad()
{
    // The first load is a reload with no list yet: a failure is then the error state.
    co_await refresh();
}

QCoro::Task<> TasksNotifier::refresh()
{
    if (m_disposed || m_me.isEmpty())
        co_return;
    if (m_running) {
        // A request during a load doesn't start a second one. It raises the flag that makes
        // runReloads() go round once more, because the answer under way may predate the change
        // behind the request. Three requests during one load still cost one extra load.
        m_runAgain = true;
        // This copy keeps the result alive while waiting, since runReloads() drops m_running
        // before it sets the result.
        const std::shared_ptr<PendingResult<bool>> running = m_running;
        co_await running->wait();
        co_return;
    }
    auto done = std::make_shared<PendingResult<bool>>();
    // Set before runReloads() starts, so that requests made during the load join it.
    m_running = done;
    runReloads(done);
    co_await done->wait();
}

QCoro::Task<> TasksNotifier::runReloads(std::shared_ptr<PendingResult<bool>> done)
{
    QPointer<TasksNotifier> self(this);
    // A reload serves every request that came before it.
    m_reconcileTimer.stop();
    // With the timer stopped, the pending time must go too; otherwise the next scheduleReconcile()
    // would measure its wait from a burst already served.
    m_firstPendingMs.reset();
    do {
        m_runAgain = false;
        co_await loadOnce();
        // self is tested first, because m_disposed can't be read once the notifier is deleted.
        if (!self || m_disposed) {
            done->set(false);
            co_return;
        }
    } while (m_runAgain);
    // Cleared before waiters wake, so a refresh() from one of them starts a new run instead of
    // joining a finished one.
    m_running.reset();
    done->set(true);
}

QCoro::Task<bool> TasksNotifier::loadOnce()
{
    QPointer<TasksNotifier> self(this);
    const QString me = m_me;
    m_loading = true;
    const Result<TaskListAnswers> answers = co_await fetchTaskListAnswers(me);
    if (!self || m_disposed)
        co_return false;
    m_loading = false;
    if (!answers.ok()) {
        // With a list on screen the failure is only logged and the state stays as it is.
        if (m_hasList) {
            logLine(kTasksNotifierLog, QStringLiteral("tải lại danh sách nhiệm vụ lỗi (bỏ qua): ") + answers.error().toString());
        } else {
            logLine(kTasksNotifierLog, QStringLiteral("tải danh sách nhiệm vụ lỗi: ") + answers.error().toString());
            setState(LoadState::Error, answers.error().toString());
        }
        Q_EMIT loadFinished();
        co_return false;
    }
    adoptLoad(buildTaskList(answers.value(), activeTaskId().value_or(QString())));
    Q_EMIT loadFinished();
    co_return true;
}

void TasksNotifier::adoptLoad(TaskListLoad load)
{
    // A load without rows leaves both caches as they were, while the list itself is still replaced
    // below.
    if (!load.noRows) {
        m_names = std::move(load.names);
        m_subtasks = std::move(load.subtasks);
    }
    // The list counts as there before its rows arrive, so that whoever follows the rows (a task looked up
    // by id) finds them on the first load too.
    m_hasList = true;
    applyList(load.tasks);
    setState(LoadState::Data);
}

void TasksNotifier::scheduleReconcile()
{
    if (m_disposed || m_me.isEmpty())
        return;
    const qint64 now = clock().nowMs();
    if (!m_firstPendingMs)
        m_firstPendingMs = now;
    const qint64 age = now - *m_firstPendingMs;
    m_reconcileTimer.stop();
    QPointer<TasksNotifier> self(this);
    if (age < kReconcileMaxWaitMs) {
        // The wait shrinks as the burst ages. A request at age 0 waits min(2000, 10000) = 2000 ms;
        // one at age 9000 waits min(2000, 1000) = 1000 ms, so the reload still starts 10000 ms
        // after the first request.
        m_reconcileTimer.start(std::min(kReconcileDelayMs, kReconcileMaxWaitMs - age), [self] {
            if (!self)
                return;
            self->m_firstPendingMs.reset();
            self->refresh();
        });
        return;
    }
    m_firstPendingMs.reset();
    refresh();
}

void TasksNotifier::onVisibilityChanged(const std::optional<AppVisibilityState> &previous, const AppVisibilityState &next)
{
    const bool wasForeground = previous && previous->visibility == AppVisibility::foreground;
    // Only a change into the foreground counts, and only when a time of leaving is known. An
    // absence of exactly 60000 ms doesn't reload yet.
    if (wasForeground || next.visibility != AppVisibility::foreground || !next.lastBackgroundAt)
        return;
    if (next.lastBackgroundAt->msecsTo(clock().now()) > kForegroundReloadAfterMs)
        refresh();
}

void TasksNotifier::markReadLocal(const QString &taskId)
{
    const Task *task = find(taskId);
    // A task that isn't listed or has nothing unread is left alone, so no patch is made and
    // changedDuringLoad() isn't called.
    if (!task || task->commentUnread() <= 0)
        return;
    patchInPlace(task->copyWith(TaskChanges{.commentUnread = 0}));
    changedDuringLoad();
}

void TasksNotifier::markRead(const QString &taskId)
{
    markReadLocal(taskId);
    // Sent even when the list had nothing to patch, for instance for a task it doesn't hold.
    sendMarkTaskRead(taskId);
}

int TasksNotifier::resyncDelayMs()
{
    // A set source is clamped to 0–2999, the same range bounded(3000) gives, as its upper end is
    // exclusive.
    if (resyncDelaySource())
        return std::clamp(resyncDelaySource()(), 0, TasksNotifier::kResyncSpreadMs - 1);
    return int(QRandomGenerator::global()->bounded(TasksNotifier::kResyncSpreadMs));
}

} // namespace kv
