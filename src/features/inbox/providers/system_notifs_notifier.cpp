/*
 * Holds one user's notifications, loads them, keeps them current from realtime events and marks
 * them read. Start-up reads the history first and then starts a RealtimeGuard, which gets its
 * channels from buildChannel and has the list read again through catchUpAfterRejoin. Loads, events
 * and read marks all change the same rows and then emit listChanged, which the views follow. Read
 * marks show locally before the backend write, and a failed write does not undo them. Since the
 * work is asynchronous, code that resumes after a wait checks that the object still exists and is
 * not disposed before it touches members.
 */
#include "features/inbox/providers/system_notifs_notifier.h"

#include "feature/task_hooks.h"
#include "models/wire_time.h"
#include "providers/current_user.h"
#include "services/backend/catch_up_retry.h"
#include "services/backend/realtime_guard.h"
#include "supabase/supabase_client.h"
#include "utils/clock.h"
#include "utils/log.h"

#include <QSet>

namespace kv {

using supabase::PostgresChangeFilter;
using supabase::PostgresChangePayload;
using supabase::PostgrestQuery;
using supabase::PostgrestResponse;
using supabase::RealtimeChannel;

namespace {

const QString kTable = QStringLiteral("notifications");

// For failures the user is not shown: the caller logs the error and carries on with the list it
// has.
void logSkipped(const QString &what, const Error &error)
{
    logLine(u"[notifs] ", what + QStringLiteral(" (bỏ qua): ") + error.toString());
}

} // namespace

SystemNotifsNotifier::SystemNotifsNotifier(Ref ref, QString userId, QObject *parent)
    : KeyedListModel<AppNotification>(parent), m_ref(std::move(ref)), m_userId(std::move(userId))
{
    // The task is not awaited. It runs inside the constructor up to its first real wait, and the
    // rest follows from the event loop.
    if (!m_userId.isEmpty())
        init();
}

SystemNotifsNotifier::~SystemNotifsNotifier()
{
    dispose();
}

void SystemNotifsNotifier::dispose()
{
    // Set before the channel goes, so that a load or event arriving during or after the teardown
    // finds the flag and changes nothing.
    m_disposed = true;
    disposeChannel();
}

void SystemNotifsNotifier::disposeChannel()
{
    if (!m_guard)
        return;
    m_guard->dispose();
    // Deleting the guard clears the QPointer, so a second call returns at the check above. That
    // happens when the provider disposes the notifier and the destructor does so again.
    delete m_guard.data();
}

int SystemNotifsNotifier::unreadCount() const
{
    return int(std::count_if(items().cbegin(), items().cend(), [](const AppNotification &n) { return n.isUnread(); }));
}

// ---- start-up, loads and events

QCoro::Task<> SystemNotifsNotifier::init()
{
    // Taken before the wait, because the object may be destroyed while the history loads; self
    // must be tested before m_disposed, which is a member.
    QPointer<SystemNotifsNotifier> self(this);
    co_await loadHistory();
    if (!self || m_disposed)
        co_return; // the user changed or signed out meanwhile: no channel for a build that is gone
    disposeChannel();
    // Both callbacks hold the weak pointer, so a call that comes after the notifier is gone does
    // nothing or yields no channel.
    m_guard = new RealtimeGuard(
        QStringLiteral("system-notifs-") + m_userId, [self](const QString &topic) -> RealtimeChannel * {
            return self ? self->buildChannel(topic) : nullptr;
        },
        [self] {
            if (self)
                self->catchUpAfterRejoin();
        },
        true, this);
    m_guard->start();
}

QCoro::Task<> SystemNotifsNotifier::loadHistory()
{
    QCoro::Task<Result<void>> once = loadOnce();
    const Result<void> r = co_await std::move(once);
    // Cancelled means there was no client or the notifier ended meanwhile, which is no failure
    // worth a log line.
    if (!r.ok() && r.error().kind != Error::Kind::Cancelled)
        logSkipped(QStringLiteral("tải thông báo hệ thống lỗi"), r.error());
}

// The list held stays when the read fails.
QCoro::Task<Result<void>> SystemNotifsNotifier::loadOnce()
{
    QPointer<SystemNotifsNotifier> self(this);
    supabase::SupabaseClient *client = supabase::supabaseClient();
    if (!client || m_disposed)
        co_return Error::cancelled();
    PostgrestQuery q = client->from(kTable);
    // Descending order makes the limit keep the newest rows, and it is the order that onInsert and
    // groupNotifs build on.
    q.select().eq(QStringLiteral("user_id"), m_userId).order(QStringLiteral("created_at"), supabase::Order::Descending)
        .limit(kMaxHeld);
    const Result<PostgrestResponse> r = co_await q.execute();
    // An answer for a build that has ended is dropped here, before anything reads or changes the
    // rows.
    if (!self || m_disposed)
        co_return Error::cancelled();
    if (!r.ok())
        co_return r.error();
    QList<AppNotification> next;
    for (const QJsonValue &row : r.value().data.toArray()) {
        Result<AppNotification> n = AppNotification::fromMap(row.toObject());
        // A row that cannot be parsed is left out on its own; the others still load.
        if (n.ok())
            next.append(std::move(n).value());
    }
    replaceAll(next);
    Q_EMIT listChanged();
    co_return Result<void>();
}

// Notifications that came while the channel was down must arrive: after it is subscribed again the list
// is read again, with growing delays, until the read gets through (or the user signs out).
void SystemNotifsNotifier::catchUpAfterRejoin()
{
    if (m_disposed)
        return;
    QPointer<SystemNotifsNotifier> self(this);
    // The callback is a plain function that returns a task, not a coroutine, so no suspended frame
    // depends on its captures. It returns loadOnce's result rather than using loadHistory, which
    // would swallow the error that the retry needs to see.
    m_catchUp.start(QStringLiteral("thông báo hệ thống"), m_ref.liveness(), [self]() -> QCoro::Task<Result<void>> {
        if (!self)
            return cancelledAttempt();
        return self->loadOnce();
    });
}

RealtimeChannel *SystemNotifsNotifier::buildChannel(const QString &topic)
{
    // A null result tells the guard that there is no channel to be had, either for want of a
    // client or after disposal.
    supabase::SupabaseClient *client = supabase::supabaseClient();
    if (!client || m_disposed)
        return nullptr;
    QPointer<SystemNotifsNotifier> self(this);
    // Limits both subscriptions to this user's rows, matching the condition loadOnce reads with.
    const QString filter = QStringLiteral("user_id=eq.") + m_userId;
    RealtimeChannel *ch = client->channel(topic);
    ch->onPostgresChanges(PostgresChangeFilter{QStringLiteral("INSERT"), QStringLiteral("public"), kTable, filter},
                          [self](const PostgresChangePayload &p) {
                              if (self)
                                  self->onInsert(p.newRecord);
                          });
    ch->onPostgresChanges(PostgresChangeFilter{QStringLiteral("UPDATE"), QStringLiteral("public"), kTable, filter},
                          [self](const PostgresChangePayload &p) {
                              if (self)
                                  self->onUpdate(p.newRecord);
                          });
    return ch;
}

void SystemNotifsNotifier::onInsert(const QJsonObject &row)
{
    Result<AppNotification> n = AppNotification::fromMap(row);
    // A notification can arrive both in a load and as an event; the id check keeps it from being
    // listed twice.
    if (!n.ok() || m_disposed || rowOf(n.value().id()) >= 0)
        return;
    insertAt(0, n.value());
    // Drops the oldest rows from the end. With 50 held, an insert makes 51 and the row at index 50
    // goes.
    while (items().size() > kMaxHeld)
        removeAt(int(items().size()) - 1);
    Q_EMIT listChanged();
}

void SystemNotifsNotifier::onUpdate(const QJsonObject &row)
{
    Result<AppNotification> n = AppNotification::fromMap(row);
    if (!n.ok() || m_disposed)
        return;
    const int at = rowOf(n.value().id());
    if (at < 0)
        return; // an update never adds a notification
    // Replaced in place, so a read mark made on another device does not move the row.
    replaceAt(at, n.value());
    Q_EMIT listChanged();
}

// ---- read marks

QList<AppNotification> SystemNotifsNotifier::markLocally(const QDateTime &now,
                                                         const std::function<bool(const AppNotification &)> &pick)
{
    // Collects the notifications as they were before the mark, so callers can still see which ones
    // changed and what tasks they belong to.
    QList<AppNotification> marked;
    for (qsizetype i = 0; i < items().size(); ++i) {
        const AppNotification &n = items().at(i);
        if (!pick(n))
            continue;
        // The copy must come before replaceAt, because n refers to the very item that is replaced.
        marked.append(n);
        replaceAt(int(i), n.withReadAt(now));
    }
    // One signal for the whole batch, so the inbox regroups once and not for each notification
    // marked.
    if (!marked.isEmpty())
        Q_EMIT listChanged();
    return marked;
}

// The arguments are taken by value because the coroutine may outlive its caller's variables.
// Nothing after the wait touches a member, so no check for a destroyed object is needed here.
QCoro::Task<> SystemNotifsNotifier::writeReadAt(QStringList ids, QDateTime readAt)
{
    supabase::SupabaseClient *client = supabase::supabaseClient();
    if (!client || ids.isEmpty())
        co_return;
    QList<supabase::FilterValue> values;
    for (const QString &id : std::as_const(ids))
        values.append(id);
    QJsonObject patch;
    patch.insert(QStringLiteral("read_at"), wireTimeText(readAt));
    PostgrestQuery q = client->from(kTable);
    q.update(patch);
    if (ids.size() == 1)
        q.eq(QStringLiteral("id"), ids.constFirst());
    else
        q.in(QStringLiteral("id"), values);
    const Result<PostgrestResponse> r = co_await q.execute();
    if (!r.ok())
        logSkipped(QStringLiteral("đánh dấu đã đọc lỗi"), r.error()); // the local marks stay
}

// Unlike the batch marks, this sends the write even when the id is not held or already read, and
// it does not call the task hooks.
QCoro::Task<> SystemNotifsNotifier::markRead(QString id)
{
    if (m_disposed)
        co_return;
    const QDateTime now = clock().now().toLocalTime();
    markLocally(now, [&id](const AppNotification &n) { return n.id() == id; });
    QStringList ids;
    ids.append(id);
    QCoro::Task<> write = writeReadAt(ids, now);
    co_await std::move(write);
}

QCoro::Task<> SystemNotifsNotifier::markAllRead()
{
    const std::function<bool(const AppNotification &)> every = [](const AppNotification &) { return true; };
    QCoro::Task<> mark = markUnreadAndSync(every);
    co_await std::move(mark);
}

QCoro::Task<> SystemNotifsNotifier::markReadMany(QStringList ids)
{
    // A set, as every held notification is looked up in it; ids that are not held simply match
    // nothing.
    const QSet<QString> wanted(ids.cbegin(), ids.cend());
    const std::function<bool(const AppNotification &)> listed = [wanted](const AppNotification &n) {
        return wanted.contains(n.id());
    };
    QCoro::Task<> mark = markUnreadAndSync(listed);
    co_await std::move(mark);
}

QCoro::Task<> SystemNotifsNotifier::markUnreadAndSync(std::function<bool(const AppNotification &)> pick)
{
    if (m_disposed)
        co_return;
    const QDateTime now = clock().now().toLocalTime();
    // The unread test keeps the earlier read time of notifications that were already read, and
    // keeps them out of the write.
    const QList<AppNotification> marked =
        markLocally(now, [&pick](const AppNotification &n) { return n.isUnread() && pick(n); });
    if (marked.isEmpty())
        co_return; // nothing unread among them: no write, no task sync
    // The write names exactly the ids marked above, so a notification that arrives during the
    // request stays unread on both sides.
    QStringList ids;
    for (const AppNotification &n : marked)
        ids.append(n.id());
    QPointer<SystemNotifsNotifier> self(this);
    QCoro::Task<> write = writeReadAt(ids, now);
    co_await std::move(write);
    if (!self || m_disposed)
        co_return;
    // Works from the copies taken before the write, so a reload during the wait cannot lose the
    // tasks.
    syncTaskReads(marked); // also after a failed write
}

// The opposite direction of syncTaskReads: the task side reports a read and the inbox follows. It
// stops at the local mark and calls no task hook itself.
void SystemNotifsNotifier::markReadForTask(const QString &taskId)
{
    // An empty id would match notifications that carry an empty task id.
    if (taskId.isEmpty() || m_disposed)
        return;
    markLocally(clock().now().toLocalTime(),
                [&taskId](const AppNotification &n) { return n.isUnread() && n.taskId() == taskId; });
}

// Calls the hooks once for each task, in the order first met: notifications on A, B, A give A,
// then B. Missing and empty task ids are skipped.
void SystemNotifsNotifier::syncTaskReads(const QList<AppNotification> &marked)
{
    QStringList tasks;
    for (const AppNotification &n : marked)
        if (n.taskId() && !n.taskId()->isEmpty() && !tasks.contains(*n.taskId()))
            tasks.append(*n.taskId());
    TaskHooks &hooks = taskHooks();
    for (const QString &taskId : std::as_const(tasks)) {
        hooks.markReadLocal(m_ref, taskId);
        hooks.sendTaskRead(taskId);
    }
}

// ---- the list model

QVariant SystemNotifsNotifier::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= items().size())
        return {};
    const AppNotification &n = items().at(index.row());
    switch (role) {
    case NotificationRole: return QVariant::fromValue(n);
    case IdRole: return n.id();
    case TitleRole: return n.title();
    case BodyRole: return n.body();
    case TypeRole: return n.type();
    // Absent ids reach the views as empty strings, so a delegate need not handle a null.
    case TaskIdRole: return n.taskId().value_or(QString());
    case GroupIdRole: return n.groupId().value_or(QString());
    case LeaveRequestIdRole: return n.leaveRequestId().value_or(QString());
    case CreatedAtRole: return n.createdAt();
    case UnreadRole: return n.isUnread();
    default: return {};
    }
}

QHash<int, QByteArray> SystemNotifsNotifier::roleNames() const
{
    return {
        {NotificationRole, "notification"}, {IdRole, "notificationId"}, {TitleRole, "title"},
        {BodyRole, "body"}, {TypeRole, "type"}, {TaskIdRole, "taskId"}, {GroupIdRole, "groupId"},
        {LeaveRequestIdRole, "leaveRequestId"}, {CreatedAtRole, "createdAt"}, {UnreadRole, "unread"},
    };
}

const Provider<SystemNotifsNotifier> systemNotifsProvider{
    QStringLiteral("systemNotifsProvider"),
    [](Ref &ref) {
        // Watched rather than read, so a change of user ends this build and makes a notifier for
        // the new one.
        const QString userId = *ref.watch(currentUserIdProvider);
        auto notifier = std::make_shared<SystemNotifsNotifier>(ref, userId);
        // Weak, so the dispose callback does not itself keep the notifier alive.
        std::weak_ptr<SystemNotifsNotifier> weak = notifier;
        // Closes the channel as soon as the build ends, even if someone still holds a shared
        // pointer to the notifier.
        ref.onDispose([weak] {
            if (auto n = weak.lock())
                n->dispose();
        });
        return notifier;
    },
    ProviderLifetime::KeepAlive};

} // namespace kv
