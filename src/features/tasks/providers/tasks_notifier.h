#pragma once

#include "features/tasks/models/task_list_model.h"
#include "features/tasks/providers/task_list_loader.h"
#include "providers/app_visibility.h"
#include "state/provider.h"
#include "utils/async.h"
#include "utils/clock.h"

#include <QJsonObject>
#include <QPointer>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace kv {

namespace supabase {
class RealtimeChannel;
struct PostgresChangePayload;
enum class ChannelStatus;
} // namespace supabase

// The signed-in user's task list: every task they created, own or are assigned, with people, subtask
// counts, latest comment and unread comments, in the list's sort order. It loads once, reloads on demand
// with one load at a time (later requests fold into one more), serves bursts of reload requests with one
// debounced reload (2 s after the latest, at most 10 s after the first), reloads when the app comes back
// after more than 60 s away, and follows "tasks-realtime": column changes, subtask counts and new comments
// are patched in place, the rest asks for a reload. A failed reload keeps the last good list; only a load
// with no list yet ends in the error state. Views read it as a list model.
class TasksNotifier : public kv::TaskListModel
{
    Q_OBJECT
    Q_PROPERTY(LoadState state READ state NOTIFY stateChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY stateChanged)
    Q_PROPERTY(int unreadCommentCount READ unreadCommentCount NOTIFY tasksChanged)

public:
    enum class LoadState { Loading, Data, Error };
    Q_ENUM(LoadState)

    static constexpr qint64 kReconcileDelayMs = 2000;
    static constexpr qint64 kReconcileMaxWaitMs = 10000;
    static constexpr qint64 kForegroundReloadAfterMs = 60000;
    static constexpr int kResyncSpreadMs = 3000;
    static constexpr int kNotificationBodyLength = 80;

    // For `me` ("" when nobody is signed in: an empty list, no channel, no request). `ref` is the
    // provider's handle, used to read the people directory for authors outside the name cache.
    TasksNotifier(Ref ref, QString me, QObject *parent = nullptr);
    ~TasksNotifier() override;

    // Opens the channel and starts the first load (nothing without a user).
    void start();
    // The channel removed, timers stopped, waiters released; later answers are dropped. Final.
    void dispose();

    LoadState state() const { return m_state; }
    QString errorText() const { return m_error; }
    bool hasList() const { return m_hasList; }
    // A reload is running (or waiting to repeat).
    bool isReloading() const { return m_running != nullptr; }
    const QString &me() const { return m_me; }
    int unreadCommentCount() const;
    const QHash<QString, QString> &nameCache() const { return m_names; }
    const SubtaskCache &subtaskCache() const { return m_subtasks; }

    // Reloads; ends when this reload (and any repeat it absorbed) is over.
    QCoro::Task<> refresh();
    Q_INVOKABLE void reload() { refresh(); }
    // The task's comments read here at once, then on the backend (a failure is ignored).
    Q_INVOKABLE void markRead(const QString &taskId);
    // The task's comments read in the list only.
    Q_INVOKABLE void markReadLocal(const QString &taskId);
    // Asks for a debounced reload.
    void scheduleReconcile();
    // Makes a load's result the list (its caches too, unless it found no rows).
    void adoptLoad(TaskListLoad load);
    // The app's visibility moved from `previous` to `next`.
    void onVisibilityChanged(const std::optional<AppVisibilityState> &previous, const AppVisibilityState &next);

    // Where the delay before the reload after a rejoin comes from (0–2999 ms); null restores the random one.
    static void setResyncDelaySource(std::function<int()> source);

    // Live events, in the form the channel delivers them.
    void onTasksEvent(const supabase::PostgresChangePayload &event);
    void onChecklistEvent(const supabase::PostgresChangePayload &event);
    void onCommentInsert(const QJsonObject &record);
    void onCommentUpdateOrDelete(const supabase::PostgresChangePayload &event);
    void onSubscribeStatus(supabase::ChannelStatus status);

Q_SIGNALS:
    void stateChanged();
    // A load (first or later) ended, with or without success.
    void loadFinished();

private:
    QCoro::Task<> runReloads(std::shared_ptr<PendingResult<bool>> done);
    QCoro::Task<> firstLoad();
    // One load; true when it replaced the list.
    QCoro::Task<bool> loadOnce();
    void setState(LoadState state, const QString &error = {});
    void subscribe();

    void applyTaskUpdate(const QJsonObject &record);
    void applyTaskDelete(const QJsonObject &oldRecord);
    bool assignmentChanged(const Task &task, const QJsonObject &record) const;
    bool recordInvolvesMe(const QJsonObject &record) const;
    void notifyTaskChange(const supabase::PostgresChangePayload &event);
    void notifyChecklistChange(const supabase::PostgresChangePayload &event);
    void applyChecklistCounts(const QString &taskId);
    std::optional<QString> authorName(const QString &userId);
    void changedDuringLoad();
    static int resyncDelayMs();

    Ref m_ref;
    QString m_me;
    bool m_disposed = false;
    LoadState m_state = LoadState::Loading;
    QString m_error;
    bool m_hasList = false;
    bool m_loading = false;

    QHash<QString, QString> m_names;
    SubtaskCache m_subtasks;

    Timer m_reconcileTimer;
    std::optional<qint64> m_firstPendingMs;
    std::shared_ptr<PendingResult<bool>> m_running;
    bool m_runAgain = false;

    QPointer<supabase::RealtimeChannel> m_channel;
    std::optional<qint64> m_droppedAtMs;
    bool m_firstSubscribe = true;
    Timer m_resyncTimer;
};

} // namespace kv
