#pragma once

// A raw Phoenix channel client (vsn 1.0.0) for tests of the local backend's realtime side: it sends frames
// exactly as given and keeps every frame it receives, so tests can look at the wire itself.

#include "devbackend_process.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <QWebSocket>

namespace kv::test {

class PhoenixClient
{
public:
    explicit PhoenixClient(const DevBackendProcess &backend)
    {
        QObject::connect(&socket, &QWebSocket::textMessageReceived, [this](const QString &text) {
            frames << QJsonDocument::fromJson(text.toUtf8()).object();
        });
        QUrl url(QStringLiteral("ws://127.0.0.1:%1/realtime/v1/websocket?apikey=%2&vsn=1.0.0")
                     .arg(backend.port())
                     .arg(QString::fromLatin1(QUrl::toPercentEncoding(backend.anonKey()))),
                 QUrl::StrictMode);
        socket.open(url);
    }

    bool waitConnected()
    {
        QSignalSpy spy(&socket, &QWebSocket::connected);
        return socket.state() == QAbstractSocket::ConnectedState || spy.wait(10000);
    }

    // Sends a frame with a fresh ref (also as its join_ref, as clients do) and returns that ref.
    QString push(const QString &topic, const QString &event, const QJsonObject &payload)
    {
        const QString ref = QString::number(++m_ref);
        socket.sendTextMessage(QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("topic"), topic},
                                                                           {QStringLiteral("event"), event},
                                                                           {QStringLiteral("payload"), payload},
                                                                           {QStringLiteral("ref"), ref},
                                                                           {QStringLiteral("join_ref"), ref}})
                                                     .toJson(QJsonDocument::Compact)));
        lastRef = ref;
        return ref;
    }

    // The reply to a push (the last one by default); empty when none came within 10 s.
    QJsonObject waitReply(QString ref = {})
    {
        if (ref.isEmpty())
            ref = lastRef;
        QJsonObject found;
        (void)QTest::qWaitFor([&] { return replyTo(ref, &found); }, 10000);
        return found;
    }

    // "ok" or "error" of the reply to the last push.
    QString waitStatus() { return waitReply().value(QStringLiteral("payload")).toObject().value(QStringLiteral("status")).toString(); }

    // Waits for the answer to a heartbeat: the server writes in order, so whatever it sent before is here.
    bool sync()
    {
        const QString ref = push(QStringLiteral("phoenix"), QStringLiteral("heartbeat"), {});
        return !waitReply(ref).isEmpty();
    }

    bool replyTo(const QString &ref, QJsonObject *reply = nullptr) const
    {
        for (const auto &f : frames)
            if (f.value(QStringLiteral("event")) == QLatin1String("phx_reply") && f.value(QStringLiteral("ref")).toString() == ref) {
                if (reply)
                    *reply = f;
                return true;
            }
        return false;
    }

    QList<QJsonObject> framesOf(const QString &event) const
    {
        QList<QJsonObject> out;
        for (const auto &f : frames)
            if (f.value(QStringLiteral("event")).toString() == event)
                out << f;
        return out;
    }
    QList<QJsonObject> changes() const { return framesOf(QStringLiteral("postgres_changes")); }

    QWebSocket socket;
    QList<QJsonObject> frames;
    QString lastRef;

private:
    int m_ref = 0;
};

// The join payload of a channel: the access token, broadcast and presence settings and database-change
// listeners ({"event", "schema", "table", "filter"} objects).
inline QJsonObject phoenixJoin(const QString &token, const QJsonArray &changes = {}, bool broadcastAck = false,
                               const QString &presenceKey = {})
{
    return QJsonObject{
        {QStringLiteral("config"),
         QJsonObject{{QStringLiteral("broadcast"), QJsonObject{{QStringLiteral("self"), false}, {QStringLiteral("ack"), broadcastAck}}},
                     {QStringLiteral("presence"), QJsonObject{{QStringLiteral("key"), presenceKey}}},
                     {QStringLiteral("postgres_changes"), changes}}},
        {QStringLiteral("access_token"), token}};
}

// One database-change listener for phoenixJoin().
inline QJsonObject phoenixChanges(const QString &table, const QString &filter = {})
{
    QJsonObject o{{QStringLiteral("event"), QStringLiteral("*")}, {QStringLiteral("schema"), QStringLiteral("public")},
                  {QStringLiteral("table"), table}};
    if (!filter.isEmpty())
        o.insert(QStringLiteral("filter"), filter);
    return o;
}

} // namespace kv::test
