#pragma once

// The call service's side of the local backend in tests: a media channel with tokens from its "agora-token"
// function, and a raw client of its signalling relay that keeps every message it receives.

#include "devbackend_process.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <QWebSocket>

namespace kv::test {

struct MediaGrant
{
    QString token;
    qint64 uid = 0;
};

// Places a call in `groupId` as `caller` (a demo user name): its media channel, or "" when refused.
inline QString placeCall(DevBackendProcess &backend, const QString &caller, const QString &groupId)
{
    QJsonValue answer;
    const int status = backend.call("POST", QStringLiteral("/functions/v1/dev-place-call"), backend.tokenOf(caller),
                                    QJsonObject{{QStringLiteral("group_id"), groupId}, {QStringLiteral("call_type"), QStringLiteral("video")}},
                                    &answer);
    return status == 200 ? answer.toObject().value(QStringLiteral("channel_name")).toString() : QString();
}

// The media token and uid of `user` on `channel`, as the app asks for them; an empty token when refused.
inline MediaGrant mediaGrant(DevBackendProcess &backend, const QString &user, const QString &channel)
{
    QJsonValue answer;
    const int status = backend.call("POST", QStringLiteral("/functions/v1/agora-token"), backend.tokenOf(user),
                                    QJsonObject{{QStringLiteral("channel"), channel}, {QStringLiteral("device_id"), QStringLiteral("test-device")}},
                                    &answer);
    if (status != 200)
        return {};
    const QJsonObject o = answer.toObject();
    return {o.value(QStringLiteral("token")).toString(), qint64(o.value(QStringLiteral("uid")).toDouble())};
}

// How long the media tokens issued from now on last (0: already expired; negative: the default again).
inline bool setMediaTokenTtl(const DevBackendProcess &backend, int seconds)
{
    const QJsonObject body = seconds < 0 ? QJsonObject{} : QJsonObject{{QStringLiteral("seconds"), seconds}};
    return backend.call("POST", QStringLiteral("/__test/rtc-token-ttl"), {}, body) == 204;
}

// The relay's WebSocket URL.
inline QUrl relayUrl(const DevBackendProcess &backend)
{
    return QUrl(QStringLiteral("ws://127.0.0.1:%1/rtc/v1/signal").arg(backend.port()));
}

class RtcSignalClient
{
public:
    explicit RtcSignalClient(const DevBackendProcess &backend)
    {
        QObject::connect(&socket, &QWebSocket::textMessageReceived, [this](const QString &text) {
            messages << QJsonDocument::fromJson(text.toUtf8()).object();
        });
        QObject::connect(&socket, &QWebSocket::disconnected, [this] { closed = true; });
        socket.open(relayUrl(backend));
    }

    bool waitConnected()
    {
        QSignalSpy spy(&socket, &QWebSocket::connected);
        return socket.state() == QAbstractSocket::ConnectedState || spy.wait(10000);
    }

    void send(const QJsonObject &message)
    {
        socket.sendTextMessage(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
    }

    void join(const QString &appId, const QString &channel, const QString &token, qint64 uid)
    {
        send(QJsonObject{{QStringLiteral("type"), QStringLiteral("join")}, {QStringLiteral("appId"), appId},
                         {QStringLiteral("channel"), channel}, {QStringLiteral("token"), token}, {QStringLiteral("uid"), double(uid)}});
    }

    // The next message of this type not taken yet (waiting up to 10 s); empty when none came.
    QJsonObject take(const QString &type)
    {
        QJsonObject found;
        (void)QTest::qWaitFor([&] {
            for (qsizetype i = 0; i < messages.size(); ++i) {
                if (!m_taken.contains(i) && messages.at(i).value(QStringLiteral("type")).toString() == type) {
                    found = messages.at(i);
                    m_taken.insert(i);
                    return true;
                }
            }
            return false;
        }, 10000);
        return found;
    }

    QList<QJsonObject> messagesOf(const QString &type) const
    {
        QList<QJsonObject> out;
        for (const QJsonObject &m : messages)
            if (m.value(QStringLiteral("type")).toString() == type)
                out << m;
        return out;
    }

    QWebSocket socket;
    QList<QJsonObject> messages;
    bool closed = false;

private:
    QSet<qsizetype> m_taken;
};

} // namespace kv::test
