/*
 * Accepts WebSocket connections and stores incoming text frames as JSON objects in frames, with a
 * parallel flag in taken that tells whether a test has consumed them. A test calls listen() first,
 * since endpoint() needs the port, then picks requests with take() and answers with reply() or
 * push(), which copy topic and refs from the recorded request. Outgoing frames go through send()
 * to the newest connected socket. Everything runs on the test's own event loop, so frames arrive
 * only while the test waits.
 */
#pragma once

// A realtime server played by the test: a WebSocket server on loopback that records every frame the
// client sends and lets the test answer, push frames and drop connections.

#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QTest>
#include <QUrl>
#include <QWebSocket>
#include <QWebSocketServer>

namespace kv::test {

// There is no Q_OBJECT because the class declares no signals or slots; the QObject base is the
// context for the lambdas and the parent of the sockets.
class ScriptedRealtimeServer : public QObject
{
public:
    ScriptedRealtimeServer() : m_server(QStringLiteral("scripted"), QWebSocketServer::NonSecureMode)
    {
        QObject::connect(&m_server, &QWebSocketServer::newConnection, this, [this] {
            // One signal may stand for several waiting connections, so the loop empties the queue
            // until it returns null.
            while (QWebSocket *s = m_server.nextPendingConnection()) {
                // Takes the socket over from m_server, which would otherwise own it.
                s->setParent(this);
                ++connections;
                requestUrls << s->requestUrl();
                m_sockets << s;
                QObject::connect(s, &QWebSocket::textMessageReceived, this, [this](const QString &text) {
                    // Text that is not a JSON object is stored as an empty object, so frames and
                    // taken stay equally long.
                    frames << QJsonDocument::fromJson(text.toUtf8()).object();
                    taken << false;
                });
            }
        });
    }

    // Port 0 lets the system choose a free one; a test passes the earlier port to come back at the
    // same address.
    bool listen(quint16 port = 0)
    {
        if (!m_server.listen(QHostAddress::LocalHost, port))
            return false;
        // Kept in a member because the server reports port 0 once closed, while endpoint() and
        // port() must still give the old one.
        m_port = m_server.serverPort();
        return true;
    }
    // Ends accepting new connections; sockets already open stay up until dropAll() or closeAll().
    void stopListening() { m_server.close(); }
    quint16 port() const { return m_port; }
    QUrl endpoint() const { return QUrl(QStringLiteral("ws://127.0.0.1:%1/realtime/v1").arg(m_port)); }

    // The first frame not yet taken whose event (and topic, when given) matches; waits for it.
    QJsonObject take(const QString &event, const QString &topic = {}, int timeoutMs = 5000)
    {
        // Stays empty when the time runs out, so callers test isEmpty() to detect a missing frame.
        QJsonObject found;
        (void)QTest::qWaitFor(
            [&] {
                for (int i = 0; i < frames.size(); ++i) {
                    const QJsonObject &f = frames[i];
                    if (!taken[i] && f.value(QLatin1String("event")).toString() == event
                        && (topic.isEmpty() || f.value(QLatin1String("topic")).toString() == topic)) {
                        // Marking the frame makes a second take() for the same event return the
                        // next one: after two heartbeats, two calls give the first and then the
                        // second.
                        taken[i] = true;
                        found = f;
                        return true;
                    }
                }
                return false;
            },
            timeoutMs);
        return found;
    }

    // Counts taken and untaken frames alike, over every connection so far.
    int count(const QString &event) const
    {
        int n = 0;
        for (const QJsonObject &f : frames)
            n += f.value(QLatin1String("event")).toString() == event ? 1 : 0;
        return n;
    }

    void send(const QJsonObject &frame) { sendText(QString::fromUtf8(QJsonDocument(frame).toJson(QJsonDocument::Compact))); }
    void sendText(const QString &text)
    {
        // Without a connected socket the text is dropped silently.
        if (QWebSocket *s = latest())
            s->sendTextMessage(text);
    }

    // A phx_reply answering `request` (same topic, ref and join_ref).
    void reply(const QJsonObject &request, const QString &status, const QJsonObject &response = {})
    {
        send(QJsonObject{
            {QStringLiteral("topic"), request.value(QLatin1String("topic"))},
            {QStringLiteral("event"), QStringLiteral("phx_reply")},
            {QStringLiteral("payload"), QJsonObject{{QStringLiteral("status"), status}, {QStringLiteral("response"), response}}},
            {QStringLiteral("ref"), request.value(QLatin1String("ref"))},
            {QStringLiteral("join_ref"), request.value(QLatin1String("join_ref"))},
        });
    }

    // A server push on `topic` within the join `joinRequest`.
    void push(const QJsonObject &joinRequest, const QString &event, const QJsonObject &payload)
    {
        // The join's own ref serves as join_ref for what follows within that join; the null ref
        // marks a frame that answers no request.
        send(QJsonObject{
            {QStringLiteral("topic"), joinRequest.value(QLatin1String("topic"))},
            {QStringLiteral("event"), event},
            {QStringLiteral("payload"), payload},
            {QStringLiteral("ref"), QJsonValue::Null},
            {QStringLiteral("join_ref"), joinRequest.value(QLatin1String("ref"))},
        });
    }

    // abort() skips the closing handshake, so the client sees a broken connection and not an
    // orderly end.
    void dropAll()
    {
        for (const auto &s : std::as_const(m_sockets)) {
            if (s)
                s->abort();
        }
    }
    // An orderly close (code 1000) of every connection.
    void closeAll()
    {
        for (const auto &s : std::as_const(m_sockets)) {
            if (s)
                s->close(QWebSocketProtocol::CloseCodeNormal);
        }
    }

    int connections = 0;
    QList<QUrl> requestUrls;
    QList<QJsonObject> frames;
    QList<bool> taken;

private:
    QWebSocket *latest() const
    {
        // Searched from the newest, because sockets from before a reconnect stay in the list.
        for (auto it = m_sockets.crbegin(); it != m_sockets.crend(); ++it) {
            if (*it && (*it)->state() == QAbstractSocket::ConnectedState)
                return *it;
        }
        return nullptr;
    }

    QWebSocketServer m_server;
    QList<QPointer<QWebSocket>> m_sockets;
    quint16 m_port = 0;
};

} // namespace kv::test
