/*
 * Keeps one WebSocket to a Phoenix-style realtime server and runs named channels over it. The
 * client connects, retries with growing delays, sends heartbeats and routes incoming JSON frames
 * by topic; a channel joins, rejoins and leaves, holds back pushes until it is joined, and hands
 * changes, broadcasts and presence to callbacks. Refs drawn from one counter in the client tie
 * replies to joins, leaves and pushes. Callbacks and slots may delete a channel or the client,
 * hence the QPointer guards and the copied lists. Change bindings reach the server only in the
 * join payload, so they belong before subscribe().
 */
#include "supabase/realtime/realtime_client.h"

#include "utils/log.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QVarLengthArray>
#include <QWebSocket>

#include <coroutine>
#include <exception>
#include <optional>
#include <utility>

namespace kv::supabase {

namespace detail {

// The outcome of one push, awaited by at most one coroutine. The awaiting coroutine is resumed from
// the event loop, never from inside the frame handler that settled it.
struct PushWaiter
{
    // Empty until the push settles. The first outcome stands, and later calls of resolve() return
    // without effect.
    std::optional<Result<void>> result;
    std::coroutine_handle<> handle;

    void resolve(Result<void> r)
    {
        if (result)
            return;
        result = std::move(r);
        // The handle is taken out before it is used, so the coroutine is resumed once. It is empty
        // when the push settles before anyone awaits it; await_ready() then finds the result
        // instead.
        if (auto h = std::exchange(handle, {})) {
            // With no application object there is no event loop to queue on, so the coroutine is
            // resumed right here.
            if (auto *app = QCoreApplication::instance())
                QMetaObject::invokeMethod(app, [h] { h.resume(); }, Qt::QueuedConnection);
            else
                h.resume();
        }
    }
};

} // namespace detail

namespace {

constexpr QStringView kRealtimeLog = u"[realtime] ";

const QString kPhxJoin = QStringLiteral("phx_join");
const QString kPhxLeave = QStringLiteral("phx_leave");
const QString kPhxReply = QStringLiteral("phx_reply");
const QString kPhxClose = QStringLiteral("phx_close");
const QString kPhxError = QStringLiteral("phx_error");

struct PushAwaitable
{
    std::shared_ptr<detail::PushWaiter> waiter;
    // A push that settled inside push(), such as a refused one or one that needs no reply, already
    // has its result, and the coroutine goes on without suspending.
    bool await_ready() const noexcept { return waiter->result.has_value(); }
    void await_suspend(std::coroutine_handle<> h) const noexcept { waiter->handle = h; }
    Result<void> await_resume() const { return *waiter->result; }
};

qint64 backoffMs(int tries)
{
    // The delay by number of earlier tries: 0 gives 1 s, 1 gives 2 s, 2 gives 5 s, and 3 or more
    // stay at 10 s.
    static constexpr qint64 kSteps[] = {1000, 2000, 5000, 10000};
    return kSteps[std::clamp(tries, 0, 3)];
}

// A ref may arrive as a string or as a number; both become the same text, so 7 and "7" compare
// equal. Anything else gives an empty string, which the callers read as no ref.
QString refText(const QJsonValue &v)
{
    if (v.isString())
        return v.toString();
    if (v.isDouble())
        return QString::number(qint64(v.toDouble()));
    return {};
}

bool sameText(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The text of a refusal as the server gave it: reason/message when present, else every value.
QString replyErrorText(const QJsonObject &response)
{
    // The order decides: with both reason and message set, reason is returned. An empty string
    // counts as absent.
    for (const char *key : {"reason", "message", "error_description", "error"}) {
        const QJsonValue v = response.value(QLatin1String(key));
        if (v.isString() && !v.toString().isEmpty())
            return v.toString();
    }
    QStringList parts;
    for (auto it = response.begin(); it != response.end(); ++it) {
        if (it.value().isString())
            parts << it.value().toString();
        else if (it.value().isDouble() || it.value().isBool())
            parts << it.value().toVariant().toString();
    }
    // Nested objects, arrays and nulls add no part, so a response made only of those, or an empty
    // one, ends up as the plain word.
    return parts.isEmpty() ? QStringLiteral("error") : parts.join(QStringLiteral(", "));
}

QList<QJsonObject> presenceMetas(const QJsonValue &entry)
{
    QList<QJsonObject> out;
    const QJsonArray metas = entry.toObject().value(QLatin1String("metas")).toArray();
    out.reserve(metas.size());
    for (const QJsonValue &m : metas) {
        QJsonObject meta = m.toObject();
        // The ref is moved to the key that presenceRef() reads, so states and diffs are compared
        // on the same field: {phx_ref: "F1", user: 5} becomes {user: 5, presence_ref: "F1"}.
        if (meta.contains(QLatin1String("phx_ref"))) {
            meta.insert(QStringLiteral("presence_ref"), meta.value(QLatin1String("phx_ref")));
            meta.remove(QLatin1String("phx_ref"));
        }
        meta.remove(QLatin1String("phx_ref_prev"));
        out << meta;
    }
    return out;
}

QString presenceRef(const QJsonObject &meta)
{
    return refText(meta.value(QLatin1String("presence_ref")));
}

// The refs of a list of metas, for membership tests in linear time (a state can hold thousands of
// metas under one key).
QSet<QString> refSet(const QList<QJsonObject> &metas)
{
    QSet<QString> refs;
    refs.reserve(metas.size());
    for (const QJsonObject &m : metas)
        refs.insert(presenceRef(m));
    return refs;
}

// Logs what f throws instead of passing it on, so one failing callback neither ends the loop that
// called it nor unwinds into Qt's event delivery.
template<typename F>
void guarded(F &&f)
{
    try {
        f();
    } catch (const std::exception &e) {
        logLine(kRealtimeLog, QStringLiteral("callback failed: ") + QString::fromUtf8(e.what()));
    } catch (...) {
        logLine(kRealtimeLog, QStringLiteral("callback failed"));
    }
}

} // namespace

QString channelStatusName(ChannelStatus status)
{
    switch (status) {
    case ChannelStatus::Subscribed:
        return QStringLiteral("SUBSCRIBED");
    case ChannelStatus::ChannelError:
        return QStringLiteral("CHANNEL_ERROR");
    case ChannelStatus::TimedOut:
        return QStringLiteral("TIMED_OUT");
    case ChannelStatus::Closed:
        return QStringLiteral("CLOSED");
    }
    return {};
}

PostgresChangePayload PostgresChangePayload::fromData(const QJsonObject &data)
{
    // Two spellings of a key are accepted. The first wins when it holds the expected type,
    // otherwise the second is read, and a value missing under both gives an empty string or
    // object.
    auto text = [&data](const char *a, const char *b) {
        const QJsonValue v = data.value(QLatin1String(a));
        return v.isString() ? v.toString() : data.value(QLatin1String(b)).toString();
    };
    auto object = [&data](const char *a, const char *b) {
        const QJsonValue v = data.value(QLatin1String(a));
        return v.isObject() ? v.toObject() : data.value(QLatin1String(b)).toObject();
    };
    PostgresChangePayload p;
    p.eventType = text("type", "eventType").toUpper();
    p.schema = data.value(QLatin1String("schema")).toString();
    p.table = data.value(QLatin1String("table")).toString();
    p.commitTimestamp = data.value(QLatin1String("commit_timestamp")).toString();
    p.newRecord = object("record", "new");
    p.oldRecord = object("old_record", "old");
    return p;
}

// ---------------------------------------------------------------------------------------------
// RealtimeChannel

struct RealtimeChannel::PendingPush
{
    QString event;
    QJsonObject payload;
    ReplyMode mode = ReplyMode::OnReply;
    QString ref; // set when written
    // Tells a buffered push from one awaiting its reply: flushBuffered() writes only unsent ones,
    // and resolvePush() matches only sent ones.
    bool sent = false;
    // Shared with the awaiting coroutine, so the outcome outlives the push once that is erased
    // from the map.
    std::shared_ptr<detail::PushWaiter> waiter;
    Timer timer;
};

RealtimeChannel::RealtimeChannel(RealtimeClient *client, const QString &name, const ChannelOptions &options)
    : QObject(client),
      m_client(client),
      m_name(name),
      m_topic(QStringLiteral("realtime:") + name),
      m_options(options)
{
}

RealtimeChannel::~RealtimeChannel()
{
    // Coroutines still waiting on a push would otherwise never be resumed.
    failAllPushes(Error::cancelled());
}

RealtimeChannel *RealtimeChannel::onPostgresChanges(PostgresChangeFilter filter, ChangeCallback callback)
{
    // -1 stands for no server id. assignBindingIds() fills it in after a join; until then
    // dispatchChange() goes by schema and table.
    m_pgBindings.push_back(PgBinding{std::move(filter), std::move(callback), -1});
    return this;
}

RealtimeChannel *RealtimeChannel::onBroadcast(const QString &event, BroadcastCallback callback)
{
    m_broadcastBindings.push_back(BroadcastBinding{event, std::move(callback)});
    return this;
}

RealtimeChannel *RealtimeChannel::onPresenceSync(PresenceSyncCallback callback)
{
    m_presenceSync.push_back(std::move(callback));
    return this;
}

RealtimeChannel *RealtimeChannel::onPresenceJoin(PresenceCallback callback)
{
    m_presenceJoin.push_back(std::move(callback));
    return this;
}

RealtimeChannel *RealtimeChannel::onPresenceLeave(PresenceCallback callback)
{
    m_presenceLeave.push_back(std::move(callback));
    return this;
}

void RealtimeChannel::subscribe(StatusCallback callback, qint64 timeoutMs)
{
    // The callback and the timeout are replaced even when the channel is already joining or
    // joined. In that case no new join starts, nothing is reported at once, and the new timeout
    // counts from the next join.
    m_statusCallback = std::move(callback);
    m_joinTimeoutMs = std::max<qint64>(1, timeoutMs);
    if (m_state == State::Joining || m_state == State::Joined)
        return;
    if (m_state == State::Leaving) {
        // A new subscribe overrides the leave in flight; its answer is ignored.
        m_leaveTimer.stop();
        m_leaveRef.clear();
        m_state = State::Closed;
    }
    m_wantJoined = true;
    m_rejoinTries = 0;
    m_rejoinTimer.stop();
    beginJoin();
}

void RealtimeChannel::beginJoin()
{
    m_state = State::Joining;
    // An empty join ref marks a join that has not been written yet. When the socket is down,
    // socketOpened() recognises the waiting join by it and sends it.
    m_joinRef.clear();
    // Started before the socket is known to be up, so time spent connecting counts against the
    // join timeout too.
    m_joinTimer.start(m_joinTimeoutMs, [this] { onJoinTimeout(); });
    if (m_client->isConnected())
        sendJoin();
    else
        m_client->connectSocket();
}

QJsonObject RealtimeChannel::joinPayload() const
{
    QJsonArray changes;
    for (const PgBinding &b : m_pgBindings) {
        QJsonObject f{{QStringLiteral("event"), b.filter.event}, {QStringLiteral("schema"), b.filter.schema}};
        if (!b.filter.table.isEmpty())
            f.insert(QStringLiteral("table"), b.filter.table);
        if (!b.filter.filter.isEmpty())
            f.insert(QStringLiteral("filter"), b.filter.filter);
        changes.append(f);
    }
    // Presence is asked for when a key is set or a presence callback exists at this moment. A
    // callback added after the join has no effect on this flag until the next join.
    const bool presenceEnabled = !m_options.presenceKey.isEmpty() || !m_presenceSync.empty()
                                 || !m_presenceJoin.empty() || !m_presenceLeave.empty();
    const QJsonObject config{
        {QStringLiteral("broadcast"),
         QJsonObject{{QStringLiteral("self"), m_options.broadcastSelf}, {QStringLiteral("ack"), m_options.broadcastAck}}},
        {QStringLiteral("presence"),
         QJsonObject{{QStringLiteral("key"), m_options.presenceKey}, {QStringLiteral("enabled"), presenceEnabled}}},
        {QStringLiteral("postgres_changes"), changes},
        {QStringLiteral("private"), m_options.isPrivate},
    };
    return QJsonObject{{QStringLiteral("config"), config}, {QStringLiteral("access_token"), m_client->accessToken()}};
}

void RealtimeChannel::sendJoin()
{
    // The join's own ref doubles as its join ref. The reply is matched on it, later frames of this
    // channel carry it, and since each join draws a new one, frames of an earlier join can be told
    // apart.
    m_joinRef = m_client->makeRef();
    m_client->sendFrame(m_topic, kPhxJoin, joinPayload(), m_joinRef, m_joinRef);
}

void RealtimeChannel::onJoinReply(const QString &status, const QJsonObject &response)
{
    m_joinTimer.stop();
    if (status == QLatin1String("ok")) {
        // The order matters: state, binding ids and buffered pushes are settled before the report,
        // so a status callback that pushes finds a joined channel and its frames go out after the
        // buffered ones. The report comes last because the callback may delete the channel.
        m_state = State::Joined;
        m_rejoinTries = 0;
        assignBindingIds(response.value(QLatin1String("postgres_changes")).toArray());
        flushBuffered();
        report(ChannelStatus::Subscribed, {});
        return;
    }
    const QString message = replyErrorText(response);
    logLine(kRealtimeLog, QStringLiteral("join refused on ") + m_topic + QStringLiteral(": ") + message);
    setErrored(ChannelStatus::ChannelError, message, true);
}

void RealtimeChannel::onJoinTimeout()
{
    if (m_state != State::Joining)
        return;
    if (!m_joinRef.isEmpty() && m_client->isConnected()) {
        // Withdraw the unanswered join so that a late acceptance leaves nothing behind on the server.
        m_client->sendFrame(m_topic, kPhxLeave, {}, m_client->makeRef(), m_joinRef);
    }
    // With the ref cleared, a late reply to this join no longer matches anything in handleFrame().
    m_joinRef.clear();
    logLine(kRealtimeLog, QStringLiteral("join timed out on ") + m_topic);
    setErrored(ChannelStatus::TimedOut, {}, true);
}

void RealtimeChannel::setErrored(ChannelStatus status, const QString &error, bool rejoin)
{
    m_state = State::Errored;
    m_joinTimer.stop();
    m_rejoinTimer.stop();
    // Buffered and sent pushes fail alike, since a reply to a frame of the old join can no longer
    // be relied on. Pushes made after this point are buffered again while a rejoin is wanted.
    failAllPushes(Error::network(error.isEmpty() ? QStringLiteral("Kênh realtime không khả dụng") : error));
    QPointer<RealtimeChannel> self(this);
    report(status, error);
    // The callback in report() may have deleted the channel, unsubscribed it or started a new
    // join, so everything is checked again. With the socket down no timer is started;
    // socketOpened() does the rejoin then.
    if (self && rejoin && m_wantJoined && m_state == State::Errored && m_client->isConnected())
        scheduleRejoin();
}

void RealtimeChannel::scheduleRejoin()
{
    // The count is read before it is raised, so the first rejoin waits 1000 ms, the next 2000,
    // then 5000, then 10000 each time. An accepted join or a call of subscribe() resets it.
    const qint64 delay = backoffMs(m_rejoinTries++);
    m_rejoinTimer.start(delay, [this] {
        if (m_wantJoined && m_state == State::Errored)
            beginJoin();
    });
}

void RealtimeChannel::assignBindingIds(const QJsonArray &serverBindings)
{
    // Each server entry serves one binding. Two identical bindings answered with ids 11 and 12 get
    // 11 and 12, not 11 twice.
    std::vector<bool> used(size_t(serverBindings.size()), false);
    for (PgBinding &b : m_pgBindings) {
        // The id of an earlier join is dropped first, so a binding the server does not list falls
        // back to schema and table matching in dispatchChange().
        b.serverId = -1;
        for (qsizetype j = 0; j < serverBindings.size(); ++j) {
            if (used[size_t(j)])
                continue;
            const QJsonObject s = serverBindings.at(j).toObject();
            if (!s.value(QLatin1String("id")).isDouble())
                continue;
            // The four fields sent in the join identify the entry. A key the server leaves out
            // reads as an empty string, which equals a table or filter that was not set.
            if (sameText(s.value(QLatin1String("event")).toString(), b.filter.event)
                && s.value(QLatin1String("schema")).toString() == b.filter.schema
                && s.value(QLatin1String("table")).toString() == b.filter.table
                && s.value(QLatin1String("filter")).toString() == b.filter.filter) {
                b.serverId = qint64(s.value(QLatin1String("id")).toDouble());
                used[size_t(j)] = true;
                break;
            }
        }
    }
}

void RealtimeChannel::unsubscribe()
{
    // Cleared before anything else, because the rejoin timer, socketOpened() and push() all
    // consult it.
    m_wantJoined = false;
    m_rejoinTimer.stop();
    m_joinTimer.stop();
    if (m_state == State::Closed || m_state == State::Leaving)
        return;
    // The server is told only when a join frame was written and the socket is up; otherwise there
    // is no answer to wait for and the leave ends at once. m_joinRef is kept while leaving,
    // because handleFrame() checks the answer against it.
    if ((m_state == State::Joined || m_state == State::Joining) && !m_joinRef.isEmpty() && m_client->isConnected()) {
        m_leaveRef = m_client->makeRef();
        m_client->sendFrame(m_topic, kPhxLeave, {}, m_leaveRef, m_joinRef);
        m_state = State::Leaving;
        // A server that does not answer cannot hold the channel in Leaving: the timeout ends the
        // leave just as a reply would.
        m_leaveTimer.start(RealtimeClient::kPushTimeoutMs, [this] { finishLeave(); });
        return;
    }
    finishLeave();
}

// Ends a leave on whichever comes first: the reply, the server's close, the timeout or the loss of
// the socket. The state is then Closed, so a close frame that follows the reply is ignored and
// Closed is not reported twice.
void RealtimeChannel::finishLeave()
{
    m_leaveTimer.stop();
    m_leaveRef.clear();
    m_state = State::Closed;
    failAllPushes(Error::cancelled());
    report(ChannelStatus::Closed, {});
}

// The parting of a channel that is being removed: a leave frame is sent but its answer is not
// awaited, as the channel is about to be deleted.
void RealtimeChannel::detach()
{
    // Taken before the state changes, so a channel that was already closed reports nothing.
    const bool wasActive = m_state != State::Closed;
    m_wantJoined = false;
    m_joinTimer.stop();
    m_rejoinTimer.stop();
    m_leaveTimer.stop();
    if ((m_state == State::Joined || m_state == State::Joining) && !m_joinRef.isEmpty() && m_client->isConnected())
        m_client->sendFrame(m_topic, kPhxLeave, {}, m_client->makeRef(), m_joinRef);
    m_leaveRef.clear();
    m_state = State::Closed;
    failAllPushes(Error::cancelled());
    if (wasActive)
        report(ChannelStatus::Closed, {});
}

void RealtimeChannel::report(ChannelStatus status, const QString &error)
{
    QPointer<RealtimeChannel> self(this);
    if (m_statusCallback) {
        // A copy, because the callback may call subscribe(), which replaces m_statusCallback while
        // it is still running.
        const StatusCallback cb = m_statusCallback;
        guarded([&] { cb(status, error); });
    }
    if (self)
        Q_EMIT statusChanged(status, error);
}

void RealtimeChannel::socketOpened()
{
    if (!m_wantJoined)
        return;
    // Two cases need a join here. One that was waiting for the socket is written now with its
    // timer still running, and an errored channel starts a fresh one without sitting out its
    // delay.
    if (m_state == State::Joining && m_joinRef.isEmpty()) {
        sendJoin();
    } else if (m_state == State::Errored) {
        m_rejoinTimer.stop();
        beginJoin();
    }
}

void RealtimeChannel::socketClosed(const QString &reason)
{
    switch (m_state) {
    case State::Joined:
    case State::Joining:
        m_joinRef.clear();
        // No rejoin timer, as there is no socket to join over. m_wantJoined stays set, so
        // socketOpened() joins again after the reconnect. A join that was only waiting for the
        // connection ends up here too when the attempt fails.
        setErrored(ChannelStatus::ChannelError, reason, false);
        break;
    case State::Leaving:
        // The answer to the leave can no longer arrive over a closed socket.
        finishLeave();
        break;
    case State::Errored:
        m_rejoinTimer.stop(); // the reopened socket rejoins
        break;
    case State::Closed:
        break;
    }
}

void RealtimeChannel::tokenChanged(const QString &token)
{
    // A joined channel is sent the new token as a frame of its own; later joins read the current
    // token in joinPayload().
    if (m_state == State::Joined && m_client->isConnected()) {
        m_client->sendFrame(m_topic, QStringLiteral("access_token"),
                            QJsonObject{{QStringLiteral("access_token"), token}}, m_client->makeRef(), m_joinRef);
    }
}

void RealtimeChannel::handleFrame(const QString &event, const QJsonObject &payload, const QString &ref,
                                  const QString &joinRef)
{
    const bool lifecycle = event == kPhxReply || event == kPhxClose || event == kPhxError || event == kPhxJoin
                           || event == kPhxLeave;
    // Lifecycle frames of an earlier join of this topic are stale. The version 1 serializer sends no
    // join_ref: there a close or error of a channel carries the join's ref as its ref.
    const QString ofJoin = !joinRef.isEmpty() || event == kPhxReply ? joinRef : ref;
    // If the channel joined with ref 5 and rejoined with ref 9, a close that belongs to 5 must not
    // close the new join. A reply without join_ref passes and is matched by its own ref below.
    if (lifecycle && !ofJoin.isEmpty() && ofJoin != m_joinRef)
        return;

    if (event == kPhxReply) {
        const QString status = payload.value(QLatin1String("status")).toString();
        const QJsonObject response = payload.value(QLatin1String("response")).toObject();
        // A reply answers the join, the leave or a push, told apart by its ref. A ref that fits
        // none of them, for instance that of a push that has timed out, changes nothing.
        if (m_state == State::Joining && !m_joinRef.isEmpty() && ref == m_joinRef) {
            onJoinReply(status, response);
        } else if (m_state == State::Leaving && !m_leaveRef.isEmpty() && ref == m_leaveRef) {
            finishLeave();
        } else if (!ref.isEmpty()) {
            if (status == QLatin1String("ok"))
                resolvePush(ref, Result<void>());
            else
                resolvePush(ref, Error{Error::Kind::Backend, {}, replyErrorText(response), {}, {}, 0});
        }
        return;
    }
    if (event == kPhxClose) {
        if (m_state == State::Leaving) {
            finishLeave();
        } else if (m_state == State::Joined || m_state == State::Joining) {
            logLine(kRealtimeLog, QStringLiteral("server closed ") + m_topic);
            // A close by the server is final: the channel stays closed until subscribe() is called
            // again. An error frame, handled below, leads to a rejoin instead.
            m_wantJoined = false;
            m_joinTimer.stop();
            m_rejoinTimer.stop();
            m_state = State::Closed;
            failAllPushes(Error::cancelled());
            report(ChannelStatus::Closed, {});
        }
        return;
    }
    if (event == kPhxError) {
        if (m_state == State::Joined || m_state == State::Joining) {
            logLine(kRealtimeLog, QStringLiteral("channel error on ") + m_topic);
            setErrored(ChannelStatus::ChannelError, QStringLiteral("Kênh realtime gặp lỗi"), true);
        }
        return;
    }
    // Data frames count only while joined; those that arrive during a join or a leave are dropped.
    if (m_state != State::Joined)
        return;
    if (event == QLatin1String("postgres_changes")) {
        dispatchChange(payload);
    } else if (event == QLatin1String("broadcast")) {
        dispatchBroadcast(payload);
    } else if (event == QLatin1String("presence_state")) {
        applyPresenceState(payload);
    } else if (event == QLatin1String("presence_diff")) {
        PresenceChanges joins, leaves;
        const QJsonObject j = payload.value(QLatin1String("joins")).toObject();
        const QJsonObject l = payload.value(QLatin1String("leaves")).toObject();
        for (auto it = j.begin(); it != j.end(); ++it)
            joins.emplace_back(it.key(), presenceMetas(it.value()));
        for (auto it = l.begin(); it != l.end(); ++it)
            leaves.emplace_back(it.key(), presenceMetas(it.value()));
        // A diff makes sense only on top of the full state of the same join. Until that state has
        // arrived the diff is queued, and applyPresenceState() replays it. After a rejoin the refs
        // differ, so diffs wait again although the map still holds the old entries.
        if (m_presenceJoinRef.isEmpty() || m_presenceJoinRef != m_joinRef) {
            m_pendingDiffs.emplace_back(std::move(joins), std::move(leaves));
            return;
        }
        QPointer<RealtimeChannel> self(this);
        applyPresenceDiff(joins, leaves);
        // The loop goes by index and copies each callback, because a callback may register another
        // one and so reallocate the vector.
        for (size_t i = 0; self && i < m_presenceSync.size(); ++i) {
            const auto cb = m_presenceSync[i];
            guarded(cb);
        }
    } else if (event == QLatin1String("system")) {
        if (payload.value(QLatin1String("status")).toString() == QLatin1String("error")) {
            const QString message = payload.value(QLatin1String("message")).toString();
            logLine(kRealtimeLog, QStringLiteral("system error on ") + m_topic + QStringLiteral(": ") + message);
            // Only reported: the channel stays joined and no rejoin is planned.
            report(ChannelStatus::ChannelError, message);
        }
    }
}

void RealtimeChannel::dispatchChange(const QJsonObject &payload)
{
    const QJsonValue dataValue = payload.value(QLatin1String("data"));
    if (!dataValue.isObject()) {
        logLine(kRealtimeLog, QStringLiteral("change frame without data ignored on ") + m_topic);
        return;
    }
    const PostgresChangePayload change = PostgresChangePayload::fromData(dataValue.toObject());
    const QJsonValue idsValue = payload.value(QLatin1String("ids"));
    const bool hasIds = idsValue.isArray();
    const QJsonArray ids = idsValue.toArray();

    // The matching callbacks are copied out before the first one runs, since a callback may add
    // bindings or delete the channel and so invalidate the list being walked.
    QVarLengthArray<ChangeCallback, 4> targets;
    for (const PgBinding &b : m_pgBindings) {
        if (b.filter.event != QLatin1String("*") && !sameText(b.filter.event, change.eventType))
            continue;
        bool match = false;
        // When the server gave this binding an id and the frame carries ids, those alone decide: a
        // binding with id 12 matches ids [11, 12] but not [11].
        if (b.serverId >= 0 && hasIds) {
            for (const QJsonValue &id : ids) {
                // An entry that is not a number reads as -1, which cannot equal an id of 0 or
                // more.
                if (qint64(id.toDouble(-1)) == b.serverId) {
                    match = true;
                    break;
                }
            }
        } else {
            // No binding id to go by: match on schema and table as given.
            const bool schemaOk = b.filter.schema.isEmpty() || b.filter.schema == QLatin1String("*")
                                  || b.filter.schema == change.schema;
            const bool tableOk = b.filter.table.isEmpty() || b.filter.table == QLatin1String("*")
                                 || b.filter.table == change.table;
            match = schemaOk && tableOk;
        }
        if (match && b.callback)
            targets.append(b.callback);
    }
    if (targets.isEmpty())
        return;
    QPointer<RealtimeChannel> self(this);
    for (const ChangeCallback &cb : targets) {
        // Checked before each call, so a callback that unsubscribes or deletes the channel keeps
        // the remaining ones from running.
        if (!self || m_state != State::Joined)
            return;
        guarded([&] { cb(change); });
    }
}

void RealtimeChannel::dispatchBroadcast(const QJsonObject &payload)
{
    const QString event = payload.value(QLatin1String("event")).toString();
    const QJsonObject inner = payload.value(QLatin1String("payload")).toObject();
    QVarLengthArray<BroadcastCallback, 4> targets;
    for (const BroadcastBinding &b : m_broadcastBindings) {
        // Event names are compared without regard to case, and a binding on * takes every event.
        // Callbacks receive the inner payload, not the envelope around it.
        if ((b.event == QLatin1String("*") || sameText(b.event, event)) && b.callback)
            targets.append(b.callback);
    }
    QPointer<RealtimeChannel> self(this);
    for (const BroadcastCallback &cb : targets) {
        if (!self || m_state != State::Joined)
            return;
        guarded([&] { cb(inner); });
    }
}

// Turns a full state into a diff against the entries already held, so join and leave callbacks
// hear only what changed. If a key held refs r1 and r2 and the new state lists r2 and r3, then r3
// joins and r1 leaves.
void RealtimeChannel::applyPresenceState(const QJsonObject &payload)
{
    PresenceMap incoming;
    PresenceChanges joins, leaves;
    for (auto it = payload.begin(); it != payload.end(); ++it)
        incoming.insert(it.key(), presenceMetas(it.value()));

    // A key missing from the new state leaves with all its metas.
    for (auto it = m_presence.cbegin(); it != m_presence.cend(); ++it) {
        if (!incoming.contains(it.key()))
            leaves.emplace_back(it.key(), it.value());
    }
    for (auto it = payload.begin(); it != payload.end(); ++it) {
        const QList<QJsonObject> &now = incoming[it.key()];
        const auto cur = m_presence.constFind(it.key());
        // A key not held before joins as a whole, with no refs to compare.
        if (cur == m_presence.cend()) {
            joins.emplace_back(it.key(), now);
            continue;
        }
        const QSet<QString> curRefs = refSet(cur.value());
        const QSet<QString> nowRefs = refSet(now);
        QList<QJsonObject> joined, left;
        for (const QJsonObject &m : now) {
            if (!curRefs.contains(presenceRef(m)))
                joined << m;
        }
        for (const QJsonObject &m : cur.value()) {
            if (!nowRefs.contains(presenceRef(m)))
                left << m;
        }
        if (!joined.isEmpty())
            joins.emplace_back(it.key(), joined);
        if (!left.isEmpty())
            leaves.emplace_back(it.key(), left);
    }

    // Marks the map as belonging to the current join, so that later diffs are applied directly
    // instead of being queued.
    m_presenceJoinRef = m_joinRef;
    QPointer<RealtimeChannel> self(this);
    applyPresenceDiff(joins, leaves);
    auto pending = std::exchange(m_pendingDiffs, {});
    for (const auto &[j, l] : pending) {
        if (!self)
            return;
        applyPresenceDiff(j, l);
    }
    // Sync callbacks run once at the end, after the state and the queued diffs, not once for each
    // diff.
    for (size_t i = 0; self && i < m_presenceSync.size(); ++i) {
        const auto cb = m_presenceSync[i];
        guarded(cb);
    }
}

void RealtimeChannel::applyPresenceDiff(const PresenceChanges &joins, const PresenceChanges &leaves)
{
    QPointer<RealtimeChannel> self(this);
    // Joins go before leaves. When a client updates its state, its old ref leaves and a new one
    // joins, and in this order the key does not vanish from the map in between.
    for (const auto &[key, added] : joins) {
        const QList<QJsonObject> current = m_presence.value(key);
        const QSet<QString> addedRefs = refSet(added);
        QList<QJsonObject> merged;
        // A meta whose ref is being added again is replaced, not doubled: r1 and r2 plus a new r2
        // gives r1 and the new r2.
        for (const QJsonObject &m : current) {
            if (!addedRefs.contains(presenceRef(m)))
                merged << m;
        }
        merged << added;
        m_presence.insert(key, merged);
        // The map is already updated when the callbacks run. They get the metas held before the
        // change and those added.
        for (size_t i = 0; self && i < m_presenceJoin.size(); ++i) {
            const auto cb = m_presenceJoin[i];
            guarded([&] { cb(key, current, added); });
        }
        if (!self)
            return;
    }
    for (const auto &[key, removed] : leaves) {
        const auto it = m_presence.constFind(key);
        // A leave for a key that is not held is skipped without a callback.
        if (it == m_presence.cend())
            continue;
        const QSet<QString> removedRefs = refSet(removed);
        QList<QJsonObject> remaining;
        for (const QJsonObject &m : it.value()) {
            if (!removedRefs.contains(presenceRef(m)))
                remaining << m;
        }
        // With r1 and r2 held and r1 removed, r2 remains; once nothing remains the key itself
        // goes. The callbacks below receive both the remaining and the removed metas.
        if (remaining.isEmpty())
            m_presence.remove(key);
        else
            m_presence.insert(key, remaining);
        for (size_t i = 0; self && i < m_presenceLeave.size(); ++i) {
            const auto cb = m_presenceLeave[i];
            guarded([&] { cb(key, remaining, removed); });
        }
        if (!self)
            return;
    }
}

std::shared_ptr<detail::PushWaiter> RealtimeChannel::push(const QString &event, const QJsonObject &payload,
                                                          ReplyMode mode, qint64 timeoutMs)
{
    auto waiter = std::make_shared<detail::PushWaiter>();
    // A push goes out at once on a joined channel with an open socket. It is buffered while a join
    // is under way or an errored channel still wants to rejoin, and in any other state it fails
    // immediately.
    const bool canSend = m_state == State::Joined && m_client->isConnected();
    const bool canBuffer = m_state == State::Joining || (m_wantJoined && m_state == State::Errored);
    if (!canSend && !canBuffer) {
        waiter->resolve(Error::other(QStringLiteral("Kênh realtime chưa được tham gia")));
        return waiter;
    }
    auto p = std::make_unique<PendingPush>();
    p->event = event;
    p->payload = payload;
    p->mode = mode;
    p->waiter = waiter;
    // True means the outcome is already settled, so there is nothing to keep in the map.
    if (canSend && sendPending(*p))
        return waiter;
    const quint64 seq = ++m_pushSeq;
    // One timer covers both the wait for the join and the wait for the reply: with 10000 ms, a
    // push buffered for 3000 ms leaves the server 7000 ms. The timer holds the sequence number,
    // not a pointer, and looks the push up when it fires.
    p->timer.start(timeoutMs, [this, seq] {
        const auto it = m_pushes.find(seq);
        if (it == m_pushes.end())
            return;
        auto done = std::move(it->second);
        m_pushes.erase(it);
        done->waiter->resolve(Error::timeout());
    });
    m_pushes.emplace(seq, std::move(p));
    return waiter;
}

// Returns true when the push is settled and can be dropped, and false when it has to stay in the
// map for its reply.
bool RealtimeChannel::sendPending(PendingPush &p)
{
    // The ref is drawn when the frame is written, so a buffered push has none until the join
    // succeeds.
    p.ref = m_client->makeRef();
    p.sent = true;
    if (!m_client->sendFrame(m_topic, p.event, p.payload, p.ref, m_joinRef)) {
        p.waiter->resolve(Error::network(QStringLiteral("Mất kết nối realtime")));
        return true;
    }
    // Here success means that the frame was handed to the socket; the server's answer is not
    // awaited.
    if (p.mode == ReplyMode::OnWrite) {
        p.waiter->resolve(Result<void>());
        return true;
    }
    return false;
}

void RealtimeChannel::flushBuffered()
{
    for (auto it = m_pushes.begin(); it != m_pushes.end();) {
        // Pushes that settle on writing are erased, the others stay for their reply. Their timers
        // keep running from the time of push().
        if (!it->second->sent && sendPending(*it->second))
            it = m_pushes.erase(it);
        else
            ++it;
    }
}

void RealtimeChannel::resolvePush(const QString &ref, Result<void> result)
{
    for (auto it = m_pushes.begin(); it != m_pushes.end(); ++it) {
        if (it->second->sent && it->second->ref == ref) {
            // Taken out of the map before it is resolved: without an application object resolve()
            // resumes the coroutine at once, and that code may push again and change the map.
            auto done = std::move(it->second);
            m_pushes.erase(it);
            done->waiter->resolve(std::move(result));
            return;
        }
    }
}

void RealtimeChannel::failAllPushes(const Error &error)
{
    // The map is emptied before any waiter is resolved, so a push made by resumed code lands in
    // the new map and not in the one being walked.
    auto pushes = std::exchange(m_pushes, {});
    for (auto &[seq, p] : pushes)
        p->waiter->resolve(error);
}

// With broadcastAck set the result is the server's reply; without it, success only means that the
// frame was written.
QCoro::Task<Result<void>> RealtimeChannel::sendBroadcast(const QString &event, const QJsonObject &payload)
{
    // Everything that reads this channel happens before the first suspension.
    auto waiter = push(QStringLiteral("broadcast"),
                       QJsonObject{{QStringLiteral("type"), QStringLiteral("broadcast")},
                                   {QStringLiteral("event"), event},
                                   {QStringLiteral("payload"), payload}},
                       m_options.broadcastAck ? ReplyMode::OnReply : ReplyMode::OnWrite, RealtimeClient::kPushTimeoutMs);
    // Awaited as a named object: GCC 12 destroys temporaries of a co_await expression twice.
    PushAwaitable awaitable{std::move(waiter)};
    Result<void> result = co_await awaitable;
    co_return result;
}

// The local presence map is not touched here; it changes when the server sends the matching
// presence frames.
QCoro::Task<Result<void>> RealtimeChannel::track(const QJsonObject &state)
{
    auto waiter = push(QStringLiteral("presence"),
                       QJsonObject{{QStringLiteral("type"), QStringLiteral("presence")},
                                   {QStringLiteral("event"), QStringLiteral("track")},
                                   {QStringLiteral("payload"), state}},
                       ReplyMode::OnReply, RealtimeClient::kPushTimeoutMs);
    PushAwaitable awaitable{std::move(waiter)};
    Result<void> result = co_await awaitable;
    co_return result;
}

QCoro::Task<Result<void>> RealtimeChannel::untrack()
{
    auto waiter = push(QStringLiteral("presence"),
                       QJsonObject{{QStringLiteral("type"), QStringLiteral("presence")},
                                   {QStringLiteral("event"), QStringLiteral("untrack")}},
                       ReplyMode::OnReply, RealtimeClient::kPushTimeoutMs);
    PushAwaitable awaitable{std::move(waiter)};
    Result<void> result = co_await awaitable;
    co_return result;
}

// ---------------------------------------------------------------------------------------------
// RealtimeClient

RealtimeClient::RealtimeClient(QUrl endpoint, QString apiKey, QObject *parent)
    : QObject(parent), m_endpoint(std::move(endpoint)), m_apiKey(std::move(apiKey))
{
    // An endpoint given as https becomes wss and http becomes ws; other schemes are kept as they
    // are.
    if (m_endpoint.scheme() == QLatin1String("https"))
        m_endpoint.setScheme(QStringLiteral("wss"));
    else if (m_endpoint.scheme() == QLatin1String("http"))
        m_endpoint.setScheme(QStringLiteral("ws"));
}

RealtimeClient::~RealtimeClient()
{
    // The wish to be connected and the timers go first, so nothing can open a new socket during
    // the teardown.
    m_wantConnected = false;
    m_heartbeatTimer.stop();
    m_heartbeatReplyTimer.stop();
    m_reconnectTimer.stop();
    m_connectTimer.stop();
    m_overlapTimer.stop();
    dropSpares();
    // The channels are Qt children of the client. Deleting them here runs their destructors while
    // the client's members still exist, which would no longer hold inside the QObject destructor.
    const auto channels = std::exchange(m_channels, {});
    for (RealtimeChannel *c : channels)
        delete c;
    if (m_socket) {
        // Aborting emits disconnected(), whose handler would otherwise run on a client that is
        // half destroyed.
        m_socket->disconnect(this);
        m_socket->abort();
        delete m_socket;
        m_socket = nullptr;
    }
}

RealtimeChannel *RealtimeClient::channel(const QString &name, const ChannelOptions &options)
{
    // The client owns the channel until removeChannel(). Two calls with the same name make two
    // channels on one topic, and handleTextFrame() passes frames to both.
    auto *c = new RealtimeChannel(this, name, options);
    m_channels.append(c);
    return c;
}

void RealtimeClient::removeChannel(RealtimeChannel *channel)
{
    if (!channel || !m_channels.contains(channel))
        return;
    // Taken off the list before detach() reports Closed, so a callback that removes the same
    // channel again finds nothing to do. Deletion is deferred because this call may come from
    // inside one of the channel's own callbacks.
    m_channels.removeAll(channel);
    channel->detach();
    channel->deleteLater();
}

void RealtimeClient::removeAllChannels()
{
    // A copy, because removeChannel() edits m_channels.
    const auto channels = m_channels;
    for (RealtimeChannel *c : channels)
        removeChannel(c);
}

QList<RealtimeChannel *> RealtimeClient::channels() const
{
    return m_channels;
}

void RealtimeClient::setAuth(const QString &accessToken)
{
    if (accessToken == m_accessToken)
        return;
    m_accessToken = accessToken;
    // Read back through accessToken(), so an emptied token makes joined channels receive the API
    // key instead.
    const QString token = this->accessToken();
    const auto channels = m_channels;
    for (RealtimeChannel *c : channels)
        c->tokenChanged(token);
}

QString RealtimeClient::accessToken() const
{
    return m_accessToken.isEmpty() ? m_apiKey : m_accessToken;
}

QUrl RealtimeClient::socketUrl() const
{
    QUrl url = m_endpoint;
    QString path = url.path();
    // Trailing slashes are cut, so /realtime/v1 and /realtime/v1/ both lead to
    // /realtime/v1/websocket.
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    url.setPath(path + QStringLiteral("/websocket"));
    // The key is percent-encoded first, so an & or + in it stays part of the value. The vsn value
    // selects Phoenix's JSON object frames, the form that sendFrame() writes and handleTextFrame()
    // reads.
    url.setQuery(QStringLiteral("apikey=") + QString::fromLatin1(QUrl::toPercentEncoding(m_apiKey))
                     + QStringLiteral("&vsn=1.0.0"),
                 QUrl::StrictMode);
    return url;
}

QString RealtimeClient::makeRef()
{
    // Channels and heartbeats share this counter, so a reply ref cannot be mistaken for that of
    // another channel.
    return QString::number(++m_ref);
}

void RealtimeClient::connectSocket()
{
    m_wantConnected = true;
    // An attempt under way or an open socket is left alone. Otherwise a pending retry delay is cut
    // short and the attempt starts now.
    if (m_socketState != SocketState::Closed)
        return;
    m_reconnectTimer.stop();
    openSocket();
}

void RealtimeClient::openSocket()
{
    // A new attempt beside one still connecting: the older waits on as a spare.
    if (m_socket && m_socketState == SocketState::Connecting) {
        m_spareAttempts.append(std::exchange(m_socket, nullptr));
        // Beyond the limit the oldest attempt is given up first.
        while (m_spareAttempts.size() > kMaxSpareAttempts)
            dropSpare(m_spareAttempts.first());
    }
    m_socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    m_socketState = SocketState::Connecting;
    wireSocket(m_socket);
    m_connectTimer.start(kConnectTimeoutMs, [this] {
        if (m_socketState == SocketState::Connecting)
            guarded([this] { loseLink(QStringLiteral("Hết thời gian kết nối realtime")); });
    });
    // A hanging handshake need not be waited out: if the socket is still connecting after this
    // time, another one is opened beside it, and the first to connect is kept.
    m_overlapTimer.start(kAttemptOverlapMs, [this] {
        if (m_wantConnected && m_socketState == SocketState::Connecting)
            guarded([this] { openSocket(); });
    });
    const QUrl url = socketUrl();
    // The query is stripped for the log because it contains the API key.
    logLine(kRealtimeLog, QStringLiteral("connecting to ") + url.toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo));
    m_socket->open(url);
}

void RealtimeClient::wireSocket(QWebSocket *s)
{
    // The handlers compare s with m_socket when the signal arrives, not when they are wired,
    // because a socket can turn from the current one into a spare and back again.
    connect(s, &QWebSocket::connected, this, [this, s] {
        guarded([this, s] {
            if (s == m_socket)
                onSocketConnected();
            else
                adoptSpare(s);
        });
    });
    connect(s, &QWebSocket::disconnected, this, [this, s] {
        guarded([this, s] {
            if (s == m_socket)
                onSocketDisconnected();
            else
                dropSpare(s);
        });
    });
    // A failed attempt, or an open socket that breaks (reset, closed without the closing handshake):
    // the link may be dead. An orderly close by the server only disconnects.
    connect(s, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this, [this, s](QAbstractSocket::SocketError) {
        guarded([this, s] {
            // The failure of a spare says nothing about the current attempt, so only the spare is
            // dropped.
            if (s != m_socket) {
                dropSpare(s);
                return;
            }
            loseLink(m_socketState == SocketState::Connecting ? QStringLiteral("Không kết nối được realtime")
                                                              : QStringLiteral("Mất kết nối realtime"));
        });
    });
    connect(s, &QWebSocket::textMessageReceived, this, [this, s](const QString &text) {
        if (s == m_socket)
            handleTextFrame(text);
    });
}

void RealtimeClient::adoptSpare(QWebSocket *s)
{
    // Does nothing for a socket that is no longer among the spares.
    if (!m_spareAttempts.removeOne(s))
        return;
    // An earlier attempt got through first: it replaces the newest, which is given up.
    if (m_socket) {
        QWebSocket *newest = std::exchange(m_socket, nullptr);
        newest->disconnect(this);
        newest->abort();
        newest->deleteLater();
    }
    m_socket = s;
    onSocketConnected();
}

void RealtimeClient::dropSpare(QWebSocket *s)
{
    if (!m_spareAttempts.removeOne(s))
        return;
    // Signals are cut before the abort, so its disconnected() does not lead back here. Deletion is
    // deferred because this call may come from a signal of this very socket.
    s->disconnect(this);
    s->abort();
    s->deleteLater();
}

void RealtimeClient::dropSpares()
{
    while (!m_spareAttempts.isEmpty())
        dropSpare(m_spareAttempts.first());
}

void RealtimeClient::onSocketConnected()
{
    m_connectTimer.stop();
    m_overlapTimer.stop();
    // One link is enough: attempts that lost the race are dropped as soon as one connects.
    dropSpares();
    m_socketState = SocketState::Open;
    m_reconnectTries = 0;
    m_pendingHeartbeatRef.clear();
    m_heartbeatTimer.startPeriodic(kHeartbeatIntervalMs, [this] { guarded([this] { sendHeartbeat(); }); });
    logLine(kRealtimeLog, QStringLiteral("connected"));
    QPointer<RealtimeClient> self(this);
    Q_EMIT connected();
    if (!self)
        return;
    // A snapshot of guarded pointers, because code that runs during the loop may add, remove or
    // delete channels. The loop also stops when the socket is no longer open.
    QVarLengthArray<QPointer<RealtimeChannel>, 16> channels;
    for (RealtimeChannel *c : std::as_const(m_channels))
        channels.append(c);
    for (const auto &c : channels) {
        if (!self || m_socketState != SocketState::Open)
            return;
        if (c && m_channels.contains(c.data()))
            c->socketOpened();
    }
}

void RealtimeClient::onSocketDisconnected()
{
    dropSocket(QStringLiteral("Mất kết nối realtime"), true);
}

void RealtimeClient::loseLink(const QString &reason)
{
    QPointer<RealtimeClient> self(this);
    // Channels are told and the retry is planned before linkLost() goes out, so a slot may call
    // reconnectNow(), which cancels that retry and connects at once.
    dropSocket(reason, true);
    if (self)
        Q_EMIT linkLost();
}

void RealtimeClient::reconnectNow()
{
    if (!m_wantConnected)
        return;
    m_reconnectTimer.stop();
    m_reconnectTries = 0;
    QPointer<RealtimeClient> self(this);
    // No retry is planned, because a new socket is opened right below without a delay. With no
    // socket at hand the call does nothing and the opening still takes place.
    dropSocket(QStringLiteral("Kết nối lại realtime"), false);
    if (!self)
        return;
    Q_EMIT linkReset();
    // A slot of linkReset() or a channel callback may already have opened a socket or disconnected
    // for good, so the state is checked again.
    if (self && m_wantConnected && m_socketState == SocketState::Closed)
        guarded([this] { openSocket(); });
}

void RealtimeClient::dropSocket(const QString &reason, bool reconnect, bool graceful)
{
    if (!m_socket)
        return;
    // Cleared and unwired first: a nested call returns at the top, and the socket's own
    // disconnected() signal cannot start a second round.
    QWebSocket *s = std::exchange(m_socket, nullptr);
    s->disconnect(this);
    // Read before the state is overwritten. It decides whether a closing handshake is possible and
    // whether disconnected() is emitted, so an attempt that never opened is aborted and emits
    // nothing.
    const bool wasOpen = m_socketState == SocketState::Open;
    if (graceful && wasOpen)
        s->close(QWebSocketProtocol::CloseCodeNormal);
    else
        s->abort();
    s->deleteLater();
    m_socketState = SocketState::Closed;
    m_heartbeatTimer.stop();
    m_heartbeatReplyTimer.stop();
    m_connectTimer.stop();
    m_overlapTimer.stop();
    dropSpares();
    m_pendingHeartbeatRef.clear();
    logLine(kRealtimeLog, QStringLiteral("socket closed: ") + reason);

    QPointer<RealtimeClient> self(this);
    QVarLengthArray<QPointer<RealtimeChannel>, 16> channels;
    for (RealtimeChannel *c : std::as_const(m_channels))
        channels.append(c);
    for (const auto &c : channels) {
        if (!self)
            return;
        if (c && m_channels.contains(c.data()))
            c->socketClosed(reason);
    }
    if (!self)
        return;
    if (wasOpen)
        Q_EMIT disconnected();
    // Callbacks and slots above may have reconnected or called disconnectSocket(), so a retry is
    // planned only if the client is still closed and still wants a link.
    if (self && reconnect && m_wantConnected && m_socketState == SocketState::Closed)
        scheduleReconnect();
}

void RealtimeClient::scheduleReconnect()
{
    // Uses the same steps as channel rejoins: 1000, 2000, 5000, then 10000 ms. The count is reset
    // by a successful connection or by reconnectNow().
    const qint64 delay = backoffMs(m_reconnectTries++);
    logLine(kRealtimeLog, QStringLiteral("reconnecting in ") + QString::number(delay) + QStringLiteral(" ms"));
    m_reconnectTimer.start(delay, [this] {
        if (m_wantConnected && m_socketState == SocketState::Closed)
            guarded([this] { openSocket(); });
    });
}

void RealtimeClient::disconnectSocket()
{
    // Cleared first, so no retry follows. Joined channels end up errored but still wanted, and a
    // later connectSocket() makes them join again.
    m_wantConnected = false;
    m_reconnectTimer.stop();
    dropSocket(QStringLiteral("closed by the client"), false, true);
}

void RealtimeClient::sendHeartbeat()
{
    if (m_socketState != SocketState::Open)
        return;
    // Only the ref of the latest heartbeat is kept, so a late reply to an earlier one does not
    // count.
    m_pendingHeartbeatRef = makeRef();
    sendFrame(QStringLiteral("phoenix"), QStringLiteral("heartbeat"), {}, m_pendingHeartbeatRef, {});
    // A link that died silently (no FIN, no RST) shows only as a missing reply.
    m_heartbeatReplyTimer.start(kHeartbeatTimeoutMs, [this] {
        // The reply clears the ref and stops this timer, so a ref still set here means that the
        // heartbeat went unanswered.
        if (m_socketState != SocketState::Open || m_pendingHeartbeatRef.isEmpty())
            return;
        logLine(kRealtimeLog, QStringLiteral("heartbeat timeout"));
        guarded([this] { loseLink(QStringLiteral("Mất kết nối realtime (heartbeat)")); });
    });
}

bool RealtimeClient::sendFrame(const QString &topic, const QString &event, const QJsonObject &payload,
                               const QString &ref, const QString &joinRef)
{
    // False tells sendPending() to fail the push with a network error. True means the frame was
    // handed to the socket, not that the server has it.
    if (m_socketState != SocketState::Open || !m_socket)
        return false;
    const QJsonObject frame{
        {QStringLiteral("topic"), topic},
        {QStringLiteral("event"), event},
        {QStringLiteral("payload"), payload},
        {QStringLiteral("ref"), ref.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(ref)},
        {QStringLiteral("join_ref"), joinRef.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(joinRef)},
    };
    m_socket->sendTextMessage(QString::fromUtf8(QJsonDocument(frame).toJson(QJsonDocument::Compact)));
    return true;
}

void RealtimeClient::handleTextFrame(const QString &text)
{
    try {
        QJsonParseError err{};
        const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &err);
        const QJsonObject frame = doc.object();
        const QJsonValue topicValue = frame.value(QLatin1String("topic"));
        const QJsonValue eventValue = frame.value(QLatin1String("event"));
        const QJsonValue payloadValue = frame.value(QLatin1String("payload"));
        // A missing or null payload is accepted and read as an empty object; any other type that
        // is not an object is refused. Only the length of a bad frame is logged, not its content.
        if (err.error != QJsonParseError::NoError || !doc.isObject() || !topicValue.isString()
            || !eventValue.isString() || !(payloadValue.isObject() || payloadValue.isUndefined() || payloadValue.isNull())) {
            logLine(kRealtimeLog, QStringLiteral("malformed frame ignored (") + QString::number(text.size())
                              + QStringLiteral(" characters)"));
            return;
        }
        const QString topic = topicValue.toString();
        const QString event = eventValue.toString();
        const QJsonObject payload = payloadValue.toObject();
        const QString ref = refText(frame.value(QLatin1String("ref")));
        const QString joinRef = refText(frame.value(QLatin1String("join_ref")));

        // Frames on this topic belong to the connection itself and are not passed to channels. Of
        // these, only the reply to the pending heartbeat has an effect.
        if (topic == QLatin1String("phoenix")) {
            if (event == kPhxReply && !ref.isEmpty() && ref == m_pendingHeartbeatRef) {
                m_pendingHeartbeatRef.clear();
                m_heartbeatReplyTimer.stop();
            }
            return;
        }
        // Collected before delivery, because handling a frame may run callbacks that remove
        // channels or delete the client. A channel removed meanwhile is skipped, even though its
        // deferred deletion has not happened yet.
        QVarLengthArray<QPointer<RealtimeChannel>, 4> targets;
        for (RealtimeChannel *c : std::as_const(m_channels)) {
            if (c->m_topic == topic)
                targets.append(c);
        }
        QPointer<RealtimeClient> self(this);
        for (const auto &c : targets) {
            if (!self)
                return;
            if (c && m_channels.contains(c.data()))
                c->handleFrame(event, payload, ref, joinRef);
        }
    } catch (const std::exception &e) {
        logLine(kRealtimeLog, QStringLiteral("frame handling failed: ") + QString::fromUtf8(e.what()));
    } catch (...) {
        logLine(kRealtimeLog, QStringLiteral("frame handling failed"));
    }
}

} // namespace kv::supabase
