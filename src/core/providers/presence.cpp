#include "providers/presence.h"

#include "models/wire_time.h"
#include "providers/app_visibility.h"
#include "providers/current_user.h"
#include "services/backend/catch_up_retry.h"
#include "services/backend/device_id.h"
#include "supabase/supabase_client.h"
#include "utils/clock.h"
#include "utils/log.h"

#include <QPointer>

#include <memory>

namespace kv {

namespace {

QString channelName()
{
    return QStringLiteral("online-users");
}

supabase::ChannelOptions channelOptions(const QString &userId)
{
    supabase::ChannelOptions o;
    o.broadcastSelf = false;
    o.broadcastAck = false;
    o.presenceKey = userId;
    o.isPrivate = false;
    return o;
}

supabase::PostgrestQuery lastSeenQuery(const supabase::SupabaseClient &c)
{
    supabase::PostgrestQuery q = c.from(QStringLiteral("profiles"));
    q.select(QStringLiteral("id, last_seen_at"));
    return q;
}

// Publishing and withdrawing this client's presence; the outcome is not read (a failure leaves
// things as they were, and the next subscribe or sync tries again).
QCoro::Task<> trackDetached(QPointer<supabase::RealtimeChannel> channel, QJsonObject payload)
{
    if (!channel)
        co_return;
    const Result<void> r = co_await channel->track(payload);
    Q_UNUSED(r);
}

QCoro::Task<> untrackDetached(QPointer<supabase::RealtimeChannel> channel)
{
    if (!channel)
        co_return;
    const Result<void> r = co_await channel->untrack();
    Q_UNUSED(r);
}

// One build of presenceProvider: the channel, the flags and the merged state.
class PresenceNotifier : public std::enable_shared_from_this<PresenceNotifier>
{
public:
    PresenceNotifier(Ref ref, QString userId) : m_ref(std::move(ref)), m_userId(std::move(userId)) {}

    const PresenceState &state() const { return m_state; }
    bool isTornDown() const { return m_tornDown; }

    void start()
    {
        m_deviceId = DeviceId::get();
        if (m_tornDown)
            return;
        openChannel();
        fetchLastSeen(weak_from_this());
    }

    void applyVisibility(AppVisibility v)
    {
        const bool fg = v == AppVisibility::foreground;
        if (fg == m_foreground)
            return;
        m_foreground = fg;
        if (fg)
            trackIfReady();
        else
            untrackNow();
    }

    void teardown()
    {
        m_tornDown = true;
        m_expiry.stop();
        const QPointer<supabase::RealtimeChannel> channel = m_channel;
        m_channel = nullptr;
        m_subscribed = false;
        if (channel) {
            if (supabase::SupabaseClient *c = supabase::supabaseClient())
                c->removeChannel(channel);
        }
    }

private:
    void publish(PresenceState next)
    {
        m_state = std::move(next);
        m_ref.setValue(std::make_shared<PresenceState>(m_state));
        scheduleExpiry();
    }

    // Someone online by the 120 s rule goes offline with time alone: publish again at that moment.
    void scheduleExpiry()
    {
        const QDateTime now = clock().now();
        const std::optional<QDateTime> at = m_tornDown ? std::nullopt : m_state.nextOnlineExpiry(now);
        if (!at) {
            m_expiry.stop();
            return;
        }
        m_expiry.start(now.msecsTo(*at), [weak = weak_from_this()] {
            if (const auto self = weak.lock(); self && !self->m_tornDown)
                self->publish(self->m_state);
        });
    }

    void trackIfReady()
    {
        if (!m_foreground || !m_subscribed || !m_channel || m_userId.isEmpty())
            return;
        trackDetached(m_channel, presencePayload(m_userId, m_deviceId));
    }

    void untrackNow()
    {
        if (!m_channel || !m_subscribed)
            return;
        untrackDetached(m_channel);
    }

    void openChannel()
    {
        supabase::SupabaseClient *c = supabase::supabaseClient();
        if (!c)
            return;
        m_channel = c->channel(channelName(), channelOptions(m_userId));
        const std::weak_ptr<PresenceNotifier> weak = weak_from_this();
        m_channel->onPresenceSync([weak] {
            if (const auto self = weak.lock())
                self->onSync();
        });
        m_channel->subscribe([weak](supabase::ChannelStatus status, const QString &) {
            const auto self = weak.lock();
            if (!self || self->m_tornDown)
                return;
            if (status == supabase::ChannelStatus::Subscribed) {
                self->m_subscribed = true;
                self->trackIfReady();
                if (std::exchange(self->m_everSubscribed, true))
                    self->catchUpAfterResubscribe();
            } else {
                self->m_subscribed = false;
                self->onChannelDown();
            }
        });
    }

    void onSync()
    {
        if (m_tornDown || !m_channel)
            return;
        const QSet<QString> ids = presentUserIds(m_channel->presenceState());
        applyOnline(ids);
        if (m_foreground && m_subscribed && !ids.contains(m_userId))
            trackIfReady();
    }

    void applyOnline(const QSet<QString> &ids)
    {
        const QDateTime now = localNow();
        PresenceState next;
        next.onlineIds = ids;
        next.lastSeen = m_state.lastSeen;
        next.offlineAt = m_state.offlineAt;
        for (const QString &id : std::as_const(m_state.onlineIds)) {
            if (ids.contains(id))
                continue;
            const auto seen = next.lastSeen.constFind(id);
            if (seen == next.lastSeen.cend() || !(*seen > now))
                next.lastSeen.insert(id, now);
            next.offlineAt.insert(id, now);
        }
        publish(std::move(next));
    }

    // A channel that is no longer subscribed: everyone who was online stays so for the recently-seen
    // window instead of flashing offline.
    void onChannelDown()
    {
        if (m_state.onlineIds.isEmpty())
            return;
        const QDateTime now = localNow();
        PresenceState next = m_state;
        for (const QString &id : std::as_const(m_state.onlineIds)) {
            const auto seen = next.lastSeen.constFind(id);
            if (seen == next.lastSeen.cend() || !(*seen > now))
                next.lastSeen.insert(id, now);
        }
        next.onlineIds.clear();
        publish(std::move(next));
    }

    // Subscribed again after a loss: who left and who was active meanwhile is only in the profiles'
    // last-seen times, read again until the read gets through (or this build ends, or the user signs out).
    void catchUpAfterResubscribe()
    {
        const std::weak_ptr<PresenceNotifier> weak = weak_from_this();
        m_catchUp.start(QStringLiteral("giờ truy cập cuối"), m_ref.liveness(), [weak] { return fetchLastSeen(weak); });
    }

    // Merges into the state current when the answer arrives, so syncs published meanwhile stay. A failure
    // leaves the state as it was.
    static QCoro::Task<Result<void>> fetchLastSeen(std::weak_ptr<PresenceNotifier> weak)
    {
        const supabase::SupabaseClient *c = supabase::supabaseClient();
        if (!c)
            co_return Error::cancelled();
        const supabase::PostgrestQuery q = lastSeenQuery(*c);
        const Result<supabase::PostgrestResponse> r = co_await q.execute();
        const auto self = weak.lock();
        if (!self || self->m_tornDown)
            co_return Error::cancelled();
        if (!r.ok())
            co_return r.error();
        if (!r.value().data.isArray())
            co_return Error::other(QStringLiteral("giờ truy cập cuối không đọc được"));
        PresenceState next = self->m_state;
        next.lastSeen = mergeLastSeenRows(next.lastSeen, r.value().data.toArray());
        self->publish(std::move(next));
        co_return Result<void>();
    }

    Ref m_ref;
    QString m_userId;
    QString m_deviceId;
    QPointer<supabase::RealtimeChannel> m_channel;
    bool m_subscribed = false;
    bool m_everSubscribed = false; // a later subscribe follows a loss: catch up
    CatchUp m_catchUp;
    bool m_foreground = false;
    bool m_tornDown = false;
    PresenceState m_state;
    Timer m_expiry;
};

} // namespace

bool PresenceState::isOnline(const QString &userId) const
{
    if (onlineIds.contains(userId))
        return true;
    const auto seen = lastSeen.constFind(userId);
    if (seen == lastSeen.cend())
        return false;
    const auto left = offlineAt.constFind(userId);
    if (left != offlineAt.cend() && !(*seen > *left))
        return false;
    return seen->msecsTo(clock().now()) < kRecentlySeenMs;
}

std::optional<QDateTime> PresenceState::nextOnlineExpiry(const QDateTime &now) const
{
    std::optional<QDateTime> next;
    for (auto it = lastSeen.cbegin(); it != lastSeen.cend(); ++it) {
        if (onlineIds.contains(it.key()))
            continue;
        const auto left = offlineAt.constFind(it.key());
        if (left != offlineAt.cend() && !(it.value() > *left))
            continue;
        const QDateTime ends = it.value().addMSecs(kRecentlySeenMs);
        if (ends > now && (!next || ends < *next))
            next = ends;
    }
    return next;
}

std::optional<QDateTime> PresenceState::lastSeenOf(const QString &userId) const
{
    if (onlineIds.contains(userId))
        return localNow();
    const auto seen = lastSeen.constFind(userId);
    if (seen == lastSeen.cend())
        return std::nullopt;
    return *seen;
}

QJsonObject presencePayload(const QString &userId, const QString &deviceId)
{
    QJsonObject o;
    o.insert(QStringLiteral("user_id"), userId);
    o.insert(QStringLiteral("device_id"), deviceId);
    o.insert(QStringLiteral("platform"), QStringLiteral("linux"));
    return o;
}

QSet<QString> presentUserIds(const QHash<QString, QList<QJsonObject>> &presence)
{
    QSet<QString> ids;
    for (auto it = presence.cbegin(); it != presence.cend(); ++it) {
        if (it.value().isEmpty())
            continue;
        // The server files a presence under the tracking user's own id; the payload is the client's word
        // and never decides who is online.
        for (const QJsonObject &meta : it.value()) {
            const QJsonValue userId = meta.value(QLatin1String("user_id"));
            if (userId.isString() && !userId.toString().isEmpty() && userId.toString() != it.key()) {
                logLine(u"[presence] ", QStringLiteral("a presence under %1 names another user; counted under its key")
                                            .arg(it.key()));
                break;
            }
        }
        ids.insert(it.key());
    }
    return ids;
}

QHash<QString, QDateTime> mergeLastSeenRows(QHash<QString, QDateTime> lastSeen, const QJsonArray &rows)
{
    for (const QJsonValue &v : rows) {
        const QJsonObject row = v.toObject();
        const QString id = row.value(QLatin1String("id")).toString();
        const std::optional<QDateTime> at = parseWireTime(row.value(QLatin1String("last_seen_at")));
        if (id.isEmpty() || !at)
            continue;
        const auto known = lastSeen.constFind(id);
        if (known == lastSeen.cend() || *known < *at)
            lastSeen.insert(id, *at);
    }
    return lastSeen;
}

const Provider<PresenceState> presenceProvider{
    QStringLiteral("presenceProvider"),
    [](Ref &ref) {
        const QString userId = *ref.watch(currentUserIdProvider);
        if (userId.isEmpty())
            return std::make_shared<PresenceState>();
        auto notifier = std::make_shared<PresenceNotifier>(ref, userId);
        ref.onDispose([notifier] { notifier->teardown(); });
        notifier->start();

        const std::weak_ptr<PresenceNotifier> weak = notifier;
        notifier->applyVisibility(ref.read(appVisibilityProvider)->visibility);
        ref.listen<AppVisibilityState>(appVisibilityProvider, [weak](const std::shared_ptr<AppVisibilityState> &v) {
            if (const auto self = weak.lock(); self && v && !self->isTornDown())
                self->applyVisibility(v->visibility);
        });
        return std::make_shared<PresenceState>(notifier->state());
    },
    ProviderLifetime::KeepAlive};

const ProviderFamily<bool, QString> isUserOnlineProvider{
    QStringLiteral("isUserOnlineProvider"), [](Ref &ref, const QString &userId) {
        if (userId.isEmpty())
            return std::make_shared<bool>(false);
        return std::make_shared<bool>(ref.watch(presenceProvider)->isOnline(userId));
    }};

const ProviderFamily<std::optional<QDateTime>, QString> userLastSeenProvider{
    QStringLiteral("userLastSeenProvider"), [](Ref &ref, const QString &userId) {
        if (userId.isEmpty())
            return std::make_shared<std::optional<QDateTime>>();
        return std::make_shared<std::optional<QDateTime>>(ref.watch(presenceProvider)->lastSeenOf(userId));
    }};

} // namespace kv
