/*
 * Passes call signalling between the peers of a channel over WebSockets. A connection first has to
 * join with a token; after that it can send signals to one other peer, renew its token or leave.
 * The list of peers holds every open connection, while the channel map holds only the joined ones,
 * by uid, and an empty channel name marks a peer that is not joined. Leaving, disconnecting,
 * expiry and being replaced by the same uid all go through detach, which tells the rest of the
 * channel.
 */
#include "rtc_relay.h"

#include "rtc_tokens.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>
#include <QUrl>
#include <QWebSocket>

#include <algorithm>

namespace kv::devbackend {

namespace {
// Offers with many candidates stay far below this; anything larger is not signalling.
constexpr qint64 kMaxMessageBytes = 256 * 1024;
// A connection that has not joined by then is refused, so idle sockets do not pile up.
constexpr int kJoinWithinMs = 10000;

const QString kType = QStringLiteral("type");

// A uid as the service takes it: a whole number from 0 to 2^32 - 1 (0 or none: the token's).
std::optional<qint64> uidOf(const QJsonValue &v)
{
    if (v.isNull() || v.isUndefined())
        return qint64(0);
    if (!v.isDouble())
        return std::nullopt;
    const double d = v.toDouble();
    // The range is tested before the cast, which is undefined for a double that does not fit. The
    // last test refuses fractions: 1.5 becomes 1, and 1.0 is not 1.5.
    if (d < 0 || d > 4294967295.0 || d != double(qint64(d)))
        return std::nullopt;
    return qint64(d);
}

// Times in the past give 0, so the timer fires at once. The cap of seven days keeps the result
// within an int: 604800 seconds are 604,800,000 ms, below the limit of 2,147,483,647.
int msUntil(qint64 atSecs)
{
    const qint64 secs = std::clamp<qint64>(atSecs - QDateTime::currentSecsSinceEpoch(), 0, 7 * 24 * 3600);
    return int(secs * 1000);
}
} // namespace

RtcRelay::RtcRelay(const RtcTokens &tokens, QObject *parent) : QObject(parent), m_tokens(tokens) {}

RtcRelay::~RtcRelay()
{
    for (Peer *p : std::as_const(m_peers)) {
        // The sockets are cut off from the relay first; otherwise a late disconnected signal would
        // run a handler on a peer that is already deleted.
        p->socket->disconnect(this);
        p->socket->deleteLater();
        delete p;
    }
}

// Compares the path alone, so a query string on the address makes no difference.
bool RtcRelay::owns(const QUrl &url)
{
    return url.path() == QLatin1String("/rtc/v1/signal");
}

// Takes over the socket, which becomes a child of the relay, and pairs it with a Peer that the
// relay deletes by hand. The handlers capture the bare Peer pointer and therefore check first that
// it is still listed.
void RtcRelay::accept(std::unique_ptr<QWebSocket> socketPtr)
{
    QWebSocket *socket = socketPtr.release();
    socket->setParent(this);
    socket->setMaxAllowedIncomingMessageSize(kMaxMessageBytes);
    socket->setMaxAllowedIncomingFrameSize(kMaxMessageBytes);
    auto *peer = new Peer;
    peer->socket = socket;
    m_peers << peer;
    connect(socket, &QWebSocket::textMessageReceived, this, [this, peer](const QString &text) {
        if (m_peers.contains(peer))
            onMessage(peer, text);
    });
    connect(socket, &QWebSocket::disconnected, this, [this, peer] {
        if (!m_peers.contains(peer))
            return;
        // The others in the channel are told while the peer is still whole. If it has already left
        // or expired, this does nothing, so they do not hear of it twice.
        detach(peer, QStringLiteral("ServerTimeOut"));
        m_peers.removeAll(peer);
        // Its timers go with the socket, later: none may fire for a peer that is gone.
        for (QTimer *t : {peer->willExpire, peer->didExpire})
            if (t)
                t->stop();
        // Deleted later because this code runs inside a signal of that same socket.
        peer->socket->deleteLater();
        delete peer;
    });
    // The socket is the timer's context, so the check is dropped when the socket is destroyed.
    QTimer::singleShot(kJoinWithinMs, socket, [this, peer] {
        if (m_peers.contains(peer) && peer->channel.isEmpty())
            refuse(peer, QStringLiteral("INVALID_PARAMS"), QStringLiteral("no join"));
    });
}

void RtcRelay::dropAll()
{
    // Iterates over a copy, because abort can emit disconnected at once and its handler removes
    // the peer from m_peers.
    const QList<Peer *> all = m_peers;
    for (Peer *p : all)
        p->socket->abort();
}

// Until the peer has joined, anything but a join ends the connection. Text that is not a JSON
// object yields an empty type and falls under the same rule.
void RtcRelay::onMessage(Peer *peer, const QString &text)
{
    const QJsonObject msg = QJsonDocument::fromJson(text.toUtf8()).object();
    const QString type = msg.value(kType).toString();
    if (peer->channel.isEmpty()) {
        if (type == QLatin1String("join"))
            join(peer, msg);
        else
            refuse(peer, QStringLiteral("INVALID_OPERATION"), QStringLiteral("join first"));
        return;
    }
    if (type == QLatin1String("signal"))
        relay(peer, msg);
    else if (type == QLatin1String("renew"))
        renew(peer, msg);
    else if (type == QLatin1String("leave")) {
        // Detached before closing so that the others get the reason "Quit"; the disconnected
        // handler would otherwise report "ServerTimeOut".
        detach(peer, QStringLiteral("Quit"));
        peer->socket->close(QWebSocketProtocol::CloseCodeNormal, QStringLiteral("LEAVE"));
    }
    // Anything else, unreadable text included, is ignored.
}

// Checks the form of the request, then the token, then that the token's grant fits the request.
// From there on only the values of the grant are used, so a peer that sends uid 0 or none gets the
// token's uid.
void RtcRelay::join(Peer *peer, const QJsonObject &msg)
{
    const QJsonValue appId = msg.value(QStringLiteral("appId"));
    const QJsonValue channel = msg.value(QStringLiteral("channel"));
    const QJsonValue token = msg.value(QStringLiteral("token"));
    const std::optional<qint64> uid = uidOf(msg.value(QStringLiteral("uid")));
    if (!appId.isString() || !channel.isString() || channel.toString().isEmpty() || !token.isString() || !uid) {
        refuse(peer, QStringLiteral("INVALID_PARAMS"), QStringLiteral("appId, channel, token and a uid are required"));
        return;
    }
    const RtcTokens::Check check = m_tokens.verify(token.toString());
    if (!check.grant) {
        if (check.failure == RtcTokens::Failure::Expired)
            refuse(peer, QStringLiteral("TOKEN_EXPIRE"), QStringLiteral("token expired"));
        else
            refuse(peer, QStringLiteral("INVALID_TOKEN"), QStringLiteral("invalid token, authorized failed"));
        return;
    }
    const RtcGrant &g = *check.grant;
    if (g.appId != appId.toString() || g.channel != channel.toString() || (*uid != 0 && g.uid != *uid)) {
        refuse(peer, QStringLiteral("INVALID_TOKEN"), QStringLiteral("the token is for another channel or user"));
        return;
    }

    QHash<qint64, Peer *> &members = m_channels[g.channel];
    if (Peer *older = members.value(g.uid)) {
        detach(older, QStringLiteral("ServerTimeOut"));
        refuse(older, QStringLiteral("UID_CONFLICT"), QStringLiteral("the same uid joined again"));
    }
    // Done before the newcomer is entered, so it is neither told of itself nor listed among its
    // peers. If 3 and 7 are present and 9 joins, 3 and 7 each get peer-joined with 9, and 9 gets a
    // list of 3 and 7.
    QJsonArray others;
    for (Peer *other : std::as_const(members)) {
        others.append(double(other->uid));
        send(other, QJsonObject{{kType, QStringLiteral("peer-joined")}, {QStringLiteral("uid"), double(g.uid)}});
    }
    peer->channel = g.channel;
    peer->appId = g.appId;
    peer->uid = g.uid;
    members.insert(g.uid, peer);
    send(peer, QJsonObject{{kType, QStringLiteral("joined")},
                           {QStringLiteral("uid"), double(g.uid)},
                           {QStringLiteral("peers"), others},
                           {QStringLiteral("expiresAt"), double(g.expiresAt)}});
    armExpiry(peer, g.expiresAt);
}

// Swaps in a new expiry without interrupting the call. The new grant must match the app, channel
// and uid taken at the join. A failed renewal is only answered: the peer stays joined and its old
// timers run on. The request's id is sent back so that the client can match the answer.
void RtcRelay::renew(Peer *peer, const QJsonObject &msg)
{
    QJsonObject answer{{QStringLiteral("id"), msg.value(QStringLiteral("id"))}};
    const RtcTokens::Check check = m_tokens.verify(msg.value(QStringLiteral("token")).toString());
    const RtcGrant *g = check.grant ? &*check.grant : nullptr;
    if (!g || g->appId != peer->appId || g->channel != peer->channel || g->uid != peer->uid) {
        const bool expired = !g && check.failure == RtcTokens::Failure::Expired;
        answer.insert(kType, QStringLiteral("renew-failed"));
        answer.insert(QStringLiteral("code"), expired ? QStringLiteral("TOKEN_EXPIRE") : QStringLiteral("INVALID_TOKEN"));
        answer.insert(QStringLiteral("message"), expired ? QStringLiteral("token expired")
                                                         : QStringLiteral("the token is not for this channel and user"));
        send(peer, answer);
        return;
    }
    answer.insert(kType, QStringLiteral("renewed"));
    answer.insert(QStringLiteral("expiresAt"), double(g->expiresAt));
    send(peer, answer);
    armExpiry(peer, g->expiresAt);
}

// Drops a message silently when its target is invalid, is the sender or is not in the channel, or
// when data is not an object. The data is passed on unread, and "from" is taken from the joined
// peer, never from the message.
void RtcRelay::relay(Peer *peer, const QJsonObject &msg)
{
    const std::optional<qint64> to = uidOf(msg.value(QStringLiteral("to")));
    if (!to || *to == peer->uid || !msg.value(QStringLiteral("data")).isObject())
        return;
    Peer *target = m_channels.value(peer->channel).value(*to);
    if (!target)
        return;
    send(target, QJsonObject{{kType, QStringLiteral("signal")},
                             {QStringLiteral("from"), double(peer->uid)},
                             {QStringLiteral("data"), msg.value(QStringLiteral("data"))}});
}

void RtcRelay::detach(Peer *peer, const QString &reason)
{
    if (peer->channel.isEmpty())
        return;
    auto it = m_channels.find(peer->channel);
    // Cleared before anything is sent, which turns a second call for the same peer into a no-op.
    // The uid is kept, as the lines below still need it.
    peer->channel.clear();
    if (peer->willExpire)
        peer->willExpire->stop();
    if (peer->didExpire)
        peer->didExpire->stop();
    // The entry is removed only if it still belongs to this very peer and not to another
    // connection with the same uid.
    if (it == m_channels.end() || it->value(peer->uid) != peer)
        return;
    it->remove(peer->uid);
    for (Peer *other : std::as_const(*it))
        send(other, QJsonObject{{kType, QStringLiteral("peer-left")},
                                {QStringLiteral("uid"), double(peer->uid)},
                                {QStringLiteral("reason"), reason}});
    // Empty channels are erased, so the map does not grow with every channel name ever used.
    if (it->isEmpty())
        m_channels.erase(it);
}

// The error message goes out before the close, and its code is repeated as the close reason. The
// peer is not removed here; that happens when the socket reports the disconnect.
void RtcRelay::refuse(Peer *peer, const QString &code, const QString &message)
{
    send(peer, QJsonObject{{kType, QStringLiteral("error")}, {QStringLiteral("code"), code}, {QStringLiteral("message"), message}});
    peer->socket->close(QWebSocketProtocol::CloseCodePolicyViolated, code);
}

// Creates both timers at the first join and restarts them at each renewal, which replaces the
// earlier deadlines. They are children of the socket and are destroyed with it.
void RtcRelay::armExpiry(Peer *peer, qint64 expiresAt)
{
    if (!peer->willExpire) {
        peer->willExpire = new QTimer(peer->socket);
        peer->willExpire->setSingleShot(true);
        connect(peer->willExpire, &QTimer::timeout, this, [this, peer] {
            send(peer, QJsonObject{{kType, QStringLiteral("token-will-expire")}});
        });
        peer->didExpire = new QTimer(peer->socket);
        peer->didExpire->setSingleShot(true);
        connect(peer->didExpire, &QTimer::timeout, this, [this, peer] {
            send(peer, QJsonObject{{kType, QStringLiteral("token-did-expire")}});
            // The channel learns of the expiry right away instead of waiting for the socket to
            // finish closing.
            detach(peer, QStringLiteral("ServerTimeOut"));
            peer->socket->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("TOKEN_EXPIRE"));
        });
    }
    // A token with less time left than the warning period gives 0 here, so its warning goes out at
    // once.
    peer->willExpire->start(msUntil(expiresAt - kWarnBeforeExpirySecs));
    peer->didExpire->start(msUntil(expiresAt));
}

void RtcRelay::send(Peer *peer, const QJsonObject &msg)
{
    peer->socket->sendTextMessage(QString::fromUtf8(QJsonDocument(msg).toJson(QJsonDocument::Compact)));
}

} // namespace kv::devbackend
