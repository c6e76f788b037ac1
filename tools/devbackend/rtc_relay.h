#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>

#include <memory>

class QTimer;
class QUrl;
class QWebSocket;

namespace kv::devbackend {

class RtcTokens;

// The signalling side of the call service's stand-in, on "/rtc/v1/signal": the participants of one channel
// meet here and reach each other directly (WebRTC over loopback); this relays their offers, answers and
// candidates. JSON text frames:
//
// - client → relay, first: {"type":"join","appId","channel","token","uid"}. The token must be one the
//   "agora-token" function issued for that service, channel and uid, and not expired; anything else answers
//   {"type":"error","code","message"} and closes. Codes: "INVALID_PARAMS", "INVALID_TOKEN", "TOKEN_EXPIRE".
//   Accepted: {"type":"joined","uid","peers":[uid…],"expiresAt"}; the others get {"type":"peer-joined","uid"}.
//   A second join of the same uid on a channel takes over: the older socket gets "UID_CONFLICT" and is
//   closed, and the others see it leave and the new one join.
// - {"type":"signal","to":uid,"data":{…}} → {"type":"signal","from":uid,"data":{…}} to that peer of the same
//   channel alone; to anyone else it is dropped.
// - {"type":"renew","token","id"?} → {"type":"renewed","expiresAt","id"} or {"type":"renew-failed","code",
//   "message","id"} (the connection stays); the new token must be for the same service, channel and uid.
// - {"type":"leave"}: the others get {"type":"peer-left","uid","reason":"Quit"}; a socket that closes
//   without it (a drop) is announced with reason "ServerTimeOut".
// - relay → client: {"type":"token-will-expire"} 30 s before the token's end (at once when less is left),
//   {"type":"token-did-expire"} at its end, after which the connection is closed and the others see a drop.
class RtcRelay : public QObject
{
    Q_OBJECT

public:
    static constexpr int kWarnBeforeExpirySecs = 30;

    explicit RtcRelay(const RtcTokens &tokens, QObject *parent = nullptr);
    ~RtcRelay() override;

    static bool owns(const QUrl &url);
    void accept(std::unique_ptr<QWebSocket> socket);
    // Closes every connection abruptly (test hook for drops and reconnects).
    void dropAll();

private:
    struct Peer
    {
        QWebSocket *socket = nullptr;
        QString channel; // empty until joined
        QString appId;
        qint64 uid = 0;
        QTimer *willExpire = nullptr;
        QTimer *didExpire = nullptr;
    };

    void onMessage(Peer *peer, const QString &text);
    void join(Peer *peer, const QJsonObject &msg);
    void renew(Peer *peer, const QJsonObject &msg);
    void relay(Peer *peer, const QJsonObject &msg);
    // Takes a joined peer out of its channel and tells the others why.
    void detach(Peer *peer, const QString &reason);
    // Ends a connection: out of its channel (as a drop unless it left), then closed and forgotten.
    void close(Peer *peer, const QString &reason);
    void refuse(Peer *peer, const QString &code, const QString &message);
    void armExpiry(Peer *peer, qint64 expiresAt);
    void send(Peer *peer, const QJsonObject &msg);

    const RtcTokens &m_tokens;
    QList<Peer *> m_peers;
    QHash<QString, QHash<qint64, Peer *>> m_channels;
};

} // namespace kv::devbackend
