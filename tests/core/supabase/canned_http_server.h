#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <functional>
#include <optional>

namespace kv::test {

// A loopback HTTP/1.1 server answering from a handler, for tests of the wire client's edges
// (error bodies, time-outs, refresh rules, pooled connections). One request per connection, or many
// with setKeepAlive(true).
class CannedHttpServer : public QObject
{
    Q_OBJECT
public:
    struct Request
    {
        QByteArray method;
        QByteArray target; // path and query as sent
        QHash<QByteArray, QByteArray> headers; // lower-case names
        QByteArray body;
    };
    struct Reply
    {
        int status = 200;
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;
    };
    // Returning nullopt leaves the request unanswered (the connection stays open).
    using Handler = std::function<std::optional<Reply>(const Request &)>;

    explicit CannedHttpServer(QObject *parent = nullptr);
    bool listen();
    QUrl baseUrl() const;
    void setHandler(Handler handler) { m_handler = std::move(handler); }
    // Keeps each connection open after an answer, for the client's next request.
    void setKeepAlive(bool keepAlive) { m_keepAlive = keepAlive; }
    // Answers the oldest request the handler left hanging whose connection is still open; false when
    // there is none.
    bool answerHeld(const Reply &reply);

    const QList<Request> &requests() const { return m_requests; }
    int connectionCount() const { return m_connections; }
    // Connections the client closed before an answer was written.
    int abandonedConnections() const { return m_abandoned; }

    static Reply json(int status, const QByteArray &body);

Q_SIGNALS:
    void requestReceived();
    void connectionAbandoned();

private:
    void onNewConnection();
    void onReadyRead(QTcpSocket *socket);
    void writeReply(QTcpSocket *socket, const Reply &reply);

    QTcpServer m_server;
    Handler m_handler;
    QList<Request> m_requests;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QList<QPointer<QTcpSocket>> m_held;
    bool m_keepAlive = false;
    int m_connections = 0;
    int m_abandoned = 0;
};

} // namespace kv::test
