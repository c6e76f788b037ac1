#include "loopback_file_server.h"

#include <QTcpSocket>

namespace kv::test {

LoopbackFileServer::LoopbackFileServer(QObject *parent) : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
                m_buffers.remove(socket);
                socket->deleteLater();
            });
        }
    });
}

LoopbackFileServer::~LoopbackFileServer()
{
    // Sockets still open would report their end into members already gone.
    const auto sockets = m_server.findChildren<QTcpSocket *>();
    for (QTcpSocket *socket : sockets) {
        QObject::disconnect(socket, nullptr, nullptr, nullptr);
        delete socket;
    }
}

bool LoopbackFileServer::listen()
{
    return m_server.listen(QHostAddress::LocalHost, 0);
}

QUrl LoopbackFileServer::url(const QString &path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
}

void LoopbackFileServer::onReadyRead(QTcpSocket *socket)
{
    QByteArray &buffer = m_buffers[socket];
    buffer += socket->readAll();
    if (!buffer.contains("\r\n\r\n"))
        return;
    ++m_requests;
    const QList<QByteArray> requestLine = buffer.left(buffer.indexOf("\r\n")).split(' ');
    const QString path = requestLine.size() > 1 ? QString::fromUtf8(requestLine.at(1)).section(u'?', 0, 0) : QString();
    buffer.clear();

    const File file = m_files.value(path, File{404, QByteArrayLiteral("not found"), true, -1, {}});
    QByteArray head = "HTTP/1.1 " + QByteArray::number(file.status) + " X\r\nConnection: close\r\n";
    if (file.sendLength)
        head += "Content-Length: " + QByteArray::number(file.body.size()) + "\r\n";
    if (!file.location.isEmpty())
        head += "Location: " + file.location + "\r\n";
    head += "\r\n";
    socket->write(head);
    socket->write(file.cutAfter >= 0 ? file.body.left(file.cutAfter) : file.body);
    socket->flush();
    socket->disconnectFromHost();
}

} // namespace kv::test
