#pragma once

// Realtime client of the hosted backend: one WebSocket speaking the Phoenix channel protocol (vsn
// 1.0.0, JSON objects {topic, event, payload, ref, join_ref}; the server's frames carry no join_ref),
// carrying database changes, broadcasts and presence on any number of channels.
//
// Everything lives on the UI thread. Callbacks given to a channel are called synchronously from the
// socket's message handler; they may remove channels or add listeners.

#include "utils/clock.h"
#include "utils/result.h"

#include <QCoro/QCoroTask>

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QWebSocket;

namespace kv::supabase {

class RealtimeClient;

namespace detail {
struct PushWaiter;
}

// What a channel reports to its subscribe callback.
//   Subscribed    every successful join (the first one and every rejoin after a reconnect or error);
//   ChannelError  the socket dropped, the server answered the join with an error, the server reported
//                 a channel error or a failed database-change subscription;
//   TimedOut      no join reply within the subscribe time-out;
//   Closed        the channel was left or removed, or the server closed it.
enum class ChannelStatus { Subscribed, ChannelError, TimedOut, Closed };

// "SUBSCRIBED", "CHANNEL_ERROR", "TIMED_OUT", "CLOSED".
QString channelStatusName(ChannelStatus status);

struct ChannelOptions
{
    bool broadcastSelf = false; // receive own broadcasts
    bool broadcastAck = false;  // sendBroadcast waits for the server's acknowledgement
    QString presenceKey;        // key under which track() publishes this client's presence
    bool isPrivate = false;     // private channel (checked by the backend's row rules)
};

// One database-change listener: event "*", "INSERT", "UPDATE" or "DELETE"; filter in the backend's
// syntax ("group_id=eq.42"), empty for none.
struct PostgresChangeFilter
{
    QString event = QStringLiteral("*");
    QString schema = QStringLiteral("public");
    QString table;
    QString filter;
};

struct PostgresChangePayload
{
    QString eventType; // "INSERT", "UPDATE" or "DELETE"
    QString schema;
    QString table;
    QString commitTimestamp; // raw text as the server sent it
    QJsonObject newRecord;   // empty for DELETE
    QJsonObject oldRecord;   // empty for INSERT; for UPDATE/DELETE what the table's replica identity gives

    // Reads the `data` object of a "postgres_changes" frame (type/record/old_record, or the
    // eventType/new/old spelling). Missing fields stay empty.
    static PostgresChangePayload fromData(const QJsonObject &data);
};

class RealtimeChannel : public QObject
{
    Q_OBJECT

public:
    enum class State { Closed, Joining, Joined, Errored, Leaving };
    Q_ENUM(State)

    using StatusCallback = std::function<void(ChannelStatus, const QString &error)>;
    using ChangeCallback = std::function<void(const PostgresChangePayload &)>;
    using BroadcastCallback = std::function<void(const QJsonObject &payload)>;
    using PresenceSyncCallback = std::function<void()>;
    using PresenceCallback = std::function<void(const QString &key, const QList<QJsonObject> &current,
                                                const QList<QJsonObject> &changed)>;

    ~RealtimeChannel() override;

    // The name as given ("messages:abc:0"); the wire topic is "realtime:" + name.
    QString name() const { return m_name; }
    QString topic() const { return m_topic; }
    const ChannelOptions &options() const { return m_options; }
    State state() const { return m_state; }
    RealtimeClient *client() const { return m_client; }

    // Listeners. Database-change listeners are sent with the join, so add them before subscribe()
    // (one added later takes effect at the next join). Each returns this channel for chaining.
    RealtimeChannel *onPostgresChanges(PostgresChangeFilter filter, ChangeCallback callback);
    // Broadcasts whose event is `event` ("*" for every event); the callback gets the broadcast's
    // own payload (the object the sender passed to sendBroadcast).
    RealtimeChannel *onBroadcast(const QString &event, BroadcastCallback callback);
    RealtimeChannel *onPresenceSync(PresenceSyncCallback callback);
    RealtimeChannel *onPresenceJoin(PresenceCallback callback);
    RealtimeChannel *onPresenceLeave(PresenceCallback callback);

    // Joins the channel (connecting the socket when needed). The callback receives every status
    // change from now on; a join without a reply within timeoutMs reports TimedOut. Calling it on a
    // channel that is already joining or joined only replaces the callback.
    void subscribe(StatusCallback callback = {}, qint64 timeoutMs = 10000);
    // Leaves the channel (phx_leave); Closed is reported when the server answers or after the
    // time-out. The channel stays in the client's list; removeChannel() drops it.
    void unsubscribe();

    // Broadcast over the socket. Without broadcastAck the result is ok once the frame is written;
    // with it, once the server acknowledges. Fails when the channel is not joined or joining.
    QCoro::Task<Result<void>> sendBroadcast(const QString &event, const QJsonObject &payload);
    // Publishes (track) or withdraws (untrack) this client's presence; ok when the server accepts.
    QCoro::Task<Result<void>> track(const QJsonObject &state);
    QCoro::Task<Result<void>> untrack();

    // Presence as last synced: key → the metas of that key ("phx_ref" renamed "presence_ref").
    QHash<QString, QList<QJsonObject>> presenceState() const { return m_presence; }

Q_SIGNALS:
    // Emitted with every status the subscribe callback receives.
    void statusChanged(kv::supabase::ChannelStatus status, const QString &error);

private:
    friend class RealtimeClient;

    struct PgBinding
    {
        PostgresChangeFilter filter;
        ChangeCallback callback;
        qint64 serverId = -1; // binding id from the last join reply; -1 when none was matched
    };
    struct BroadcastBinding
    {
        QString event;
        BroadcastCallback callback;
    };
    struct PendingPush;
    using PresenceMap = QHash<QString, QList<QJsonObject>>;
    using PresenceChanges = std::vector<std::pair<QString, QList<QJsonObject>>>;
    enum class ReplyMode { OnWrite, OnReply };

    RealtimeChannel(RealtimeClient *client, const QString &name, const ChannelOptions &options);

    // Called by the client.
    void handleFrame(const QString &event, const QJsonObject &payload, const QString &ref, const QString &joinRef);
    void socketOpened();
    void socketClosed(const QString &reason);
    void tokenChanged(const QString &token);
    void detach(); // removal: leave without waiting, report Closed, forget everything

    void beginJoin();
    void sendJoin();
    void onJoinReply(const QString &status, const QJsonObject &response);
    void onJoinTimeout();
    void scheduleRejoin();
    void finishLeave();
    void setErrored(ChannelStatus status, const QString &error, bool rejoin);
    void report(ChannelStatus status, const QString &error);
    void assignBindingIds(const QJsonArray &serverBindings);
    QJsonObject joinPayload() const;

    void dispatchChange(const QJsonObject &payload);
    void dispatchBroadcast(const QJsonObject &payload);
    void applyPresenceState(const QJsonObject &payload);
    void applyPresenceDiff(const PresenceChanges &joins, const PresenceChanges &leaves);

    std::shared_ptr<detail::PushWaiter> push(const QString &event, const QJsonObject &payload, ReplyMode mode,
                                     qint64 timeoutMs);
    bool sendPending(PendingPush &p); // true when the push is settled by the write itself
    void flushBuffered();
    void failAllPushes(const Error &error);
    void resolvePush(const QString &ref, Result<void> result);

    RealtimeClient *m_client;
    QString m_name;
    QString m_topic;
    ChannelOptions m_options;
    State m_state = State::Closed;
    bool m_wantJoined = false; // subscribe() called and not left since
    StatusCallback m_statusCallback;
    qint64 m_joinTimeoutMs = 10000;
    QString m_joinRef;  // ref of the current join push
    QString m_leaveRef; // ref of the pending leave push
    Timer m_joinTimer;
    Timer m_rejoinTimer;
    Timer m_leaveTimer;
    int m_rejoinTries = 0;

    std::vector<PgBinding> m_pgBindings;
    std::vector<BroadcastBinding> m_broadcastBindings;
    std::vector<PresenceSyncCallback> m_presenceSync;
    std::vector<PresenceCallback> m_presenceJoin;
    std::vector<PresenceCallback> m_presenceLeave;

    PresenceMap m_presence;
    QString m_presenceJoinRef; // join ref of the last presence_state; diffs of a newer join wait for it
    std::vector<std::pair<PresenceChanges, PresenceChanges>> m_pendingDiffs;

    std::map<quint64, std::unique_ptr<PendingPush>> m_pushes; // by local sequence, sent or buffered
    quint64 m_pushSeq = 0;
};

class RealtimeClient : public QObject
{
    Q_OBJECT

public:
    static constexpr qint64 kHeartbeatIntervalMs = 25000;
    // A heartbeat without a reply within this time marks the socket dead.
    static constexpr qint64 kHeartbeatTimeoutMs = 10000;
    static constexpr qint64 kPushTimeoutMs = 10000;
    static constexpr qint64 kConnectTimeoutMs = 10000;
    // A connection attempt that has not finished its handshake after this time gets a fresh attempt
    // beside it; the first to connect is kept. On a link that went dead and came back, the old attempt
    // never finishes (its packets were lost), so the fresh one is what reconnects.
    static constexpr qint64 kAttemptOverlapMs = 3000;
    // Earlier attempts kept waiting beside the newest; the oldest is given up beyond this.
    static constexpr int kMaxSpareAttempts = 3;

    // endpoint: "ws(s)://host/realtime/v1" (http(s) is accepted and turned into ws(s)).
    // apiKey: the project's public key, sent as the "apikey" query parameter and used as the access
    // token until setAuth() gives a user's token.
    RealtimeClient(QUrl endpoint, QString apiKey, QObject *parent = nullptr);
    ~RealtimeClient() override;

    // A new, unjoined channel, added to the list and owned by this client.
    RealtimeChannel *channel(const QString &name, const ChannelOptions &options = {});
    // Leaves the channel (phx_leave, not awaited, failures ignored), reports Closed to its subscribe
    // callback, drops it from the list at once and deletes it later. Unknown channels are ignored.
    void removeChannel(RealtimeChannel *channel);
    void removeAllChannels();
    QList<RealtimeChannel *> channels() const;

    // The access token for later joins; pushed as "access_token" to every joined channel when it
    // changes. An empty token falls back to the API key.
    void setAuth(const QString &accessToken);
    QString accessToken() const;

    // Opens the socket ("<endpoint>/websocket?apikey=<key>&vsn=1.0.0"); subscribe() calls it.
    void connectSocket();
    // Closes the socket for good (no reconnect); joined channels report ChannelError and rejoin at
    // the next connectSocket() or subscribe().
    void disconnectSocket();
    // The link under the socket changed (a wake from sleep, the network back or switched): the socket,
    // open or still connecting, is given up and a new one opened at once, with the backoff reset.
    // Emits linkReset() in between. Does nothing while no connection is wanted.
    void reconnectNow();
    bool isConnected() const { return m_socketState == SocketState::Open; }

    // Feeds one text frame as if it came from the socket. The socket's handler uses it; benchmarks
    // call it directly.
    void handleTextFrame(const QString &text);

Q_SIGNALS:
    void connected();
    void disconnected();
    // The socket was found dead: a heartbeat went unanswered, it closed with an error, or a connection
    // attempt failed or timed out. Other connections to the same host are suspect too.
    void linkLost();
    // reconnectNow() gave up the old socket; owners that keep channels alive rebuild them now.
    void linkReset();

private:
    friend class RealtimeChannel;
    enum class SocketState { Closed, Connecting, Open };

    QString makeRef();
    bool sendFrame(const QString &topic, const QString &event, const QJsonObject &payload,
                   const QString &ref, const QString &joinRef);
    void onSocketConnected();
    void onSocketDisconnected();
    void openSocket();
    void wireSocket(QWebSocket *socket);
    void adoptSpare(QWebSocket *socket);
    void dropSpare(QWebSocket *socket);
    void dropSpares();
    void dropSocket(const QString &reason, bool reconnect, bool graceful = false);
    void loseLink(const QString &reason);
    void scheduleReconnect();
    void sendHeartbeat();
    QUrl socketUrl() const;

    QUrl m_endpoint;
    QString m_apiKey;
    QString m_accessToken;
    QList<RealtimeChannel *> m_channels;
    QWebSocket *m_socket = nullptr;
    // Earlier connection attempts still waiting for their handshake, oldest first.
    QList<QWebSocket *> m_spareAttempts;
    SocketState m_socketState = SocketState::Closed;
    bool m_wantConnected = false;
    quint64 m_ref = 0;
    QString m_pendingHeartbeatRef;
    Timer m_heartbeatTimer;
    Timer m_heartbeatReplyTimer;
    Timer m_reconnectTimer;
    Timer m_connectTimer;
    Timer m_overlapTimer;
    int m_reconnectTries = 0;
};

} // namespace kv::supabase
