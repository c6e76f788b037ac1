#include "canned_http_server.h"

#include <QTcpSocket>

namespace kv::test {

CannedHttpServer::CannedHttpServer(QObject *parent) : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &CannedHttpServer::onNewConnection);
}

bool CannedHttpServer::listen()
{
    return m_server.listen(QHostAddress::LocalHost, 0);
}

QUrl CannedHttpServer::baseUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()));
}

CannedHttpServer::Reply CannedHttpServer::json(int status, const QByteArray &body)
{
    return Reply{status, body, {{"Content-Type", "application/json; charset=utf-8"}}};
}

void CannedHttpServer::onNewConnection()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        ++m_connections;
        m_buffers.insert(socket, {});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            if (m_buffers.contains(socket)) { // still waiting for its answer
                m_buffers.remove(socket);
                ++m_abandoned;
                Q_EMIT connectionAbandoned();
            }
            socket->deleteLater();
        });
    }
}

void CannedHttpServer::onReadyRead(QTcpSocket *socket)
{
    if (!m_buffers.contains(socket)) {
        if (!m_keepAlive)
            return;
        m_buffers.insert(socket, {}); // the next request on a kept connection
    }
    QByteArray &buf = m_buffers[socket];
    buf += socket->readAll();
    const qsizetype headerEnd = buf.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return;
    Request req;
    const QList<QByteArray> lines = buf.left(headerEnd).split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    req.method = first.value(0);
    req.target = first.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            req.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
    }
    const qsizetype length = req.headers.value("content-length", "0").toLongLong();
    if (buf.size() < headerEnd + 4 + length)
        return;
    req.body = buf.mid(headerEnd + 4, length);
    m_requests.append(req);
    Q_EMIT requestReceived();

    const std::optional<Reply> reply = m_handler ? m_handler(req) : std::optional<Reply>(json(404, "{}"));
    if (!reply) {
        m_held.append(socket); // left hanging on purpose
        return;
    }
    writeReply(socket, *reply);
}

bool CannedHttpServer::answerHeld(const Reply &reply)
{
    while (!m_held.isEmpty()) {
        const QPointer<QTcpSocket> socket = m_held.takeFirst();
        if (socket && socket->state() == QAbstractSocket::ConnectedState && m_buffers.contains(socket)) {
            writeReply(socket, reply);
            return true;
        }
    }
    return false;
}

void CannedHttpServer::writeReply(QTcpSocket *socket, const Reply &reply)
{
    m_buffers.remove(socket);
    QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + " X\r\n";
    for (const auto &[k, v] : reply.headers)
        out += k + ": " + v + "\r\n";
    out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\nConnection: "
           + (m_keepAlive ? "keep-alive" : "close") + "\r\n\r\n";
    out += reply.body;
    socket->write(out);
    if (!m_keepAlive)
        socket->disconnectFromHost();
}

} // namespace kv::test
