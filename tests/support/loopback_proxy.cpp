/*
 * Relays bytes between each accepted client socket and an upstream socket opened for it, the two
 * held together in a Pipe. accept() creates the pair and wires its signals, forward() moves the
 * data, and close() takes the pair down. The socket handlers look at the Pipe's own `dead` flag,
 * not at the proxy-wide state, which is copied into it on accept.
 */
#include "loopback_proxy.h"

#include <QTcpSocket>

namespace kv::test {

struct LoopbackProxy::Pipe
{
    QTcpSocket *client = nullptr;
    QTcpSocket *upstream = nullptr;
    QByteArray pending; // from the client, before the upstream connection is up
    bool dead = false;
};

LoopbackProxy::LoopbackProxy(quint16 targetPort, QObject *parent) : QObject(parent), m_targetPort(targetPort)
{
    connect(&m_server, &QTcpServer::newConnection, this, &LoopbackProxy::accept);
}

LoopbackProxy::~LoopbackProxy()
{
    // A copy, because close() removes entries from m_pipes during the loop.
    const auto pipes = m_pipes;
    for (Pipe *p : pipes)
        close(p);
}

bool LoopbackProxy::listen()
{
    // Port 0 lets the system pick a free port, so url() is useful only after this succeeds.
    return m_server.listen(QHostAddress::LocalHost, 0);
}

QUrl LoopbackProxy::url() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port()));
}

void LoopbackProxy::blackhole()
{
    m_blackholed = true;
    for (Pipe *p : std::as_const(m_pipes))
        p->dead = true;
}

void LoopbackProxy::restore()
{
    m_blackholed = false;
    m_acceptedSinceRestore = 0;
}

void LoopbackProxy::accept()
{
    // One newConnection signal may stand for several waiting connections, so the queue is drained.
    while (QTcpSocket *client = m_server.nextPendingConnection()) {
        ++m_accepted;
        ++m_acceptedSinceRestore;
        auto *pipe = new Pipe;
        pipe->client = client;
        pipe->upstream = new QTcpSocket(this);
        pipe->dead = m_blackholed;
        client->setParent(this);
        m_pipes.append(pipe);
        connect(client, &QTcpSocket::readyRead, this, [this, pipe] { forward(pipe, pipe->client, pipe->upstream); });
        connect(pipe->upstream, &QTcpSocket::readyRead, this,
                [this, pipe] { forward(pipe, pipe->upstream, pipe->client); });
        connect(pipe->upstream, &QTcpSocket::connected, this, [pipe] {
            if (!pipe->dead)
                pipe->upstream->write(std::exchange(pipe->pending, {}));
        });
        // A side that goes away closes the other, unless the link is dead: then the client never hears.
        connect(client, &QTcpSocket::disconnected, this, [this, pipe] { close(pipe); });
        connect(pipe->upstream, &QTcpSocket::disconnected, this, [this, pipe] {
            if (!pipe->dead)
                close(pipe);
        });
        // A connection accepted during a blackhole is not dialled upstream, so the target server
        // does not see it.
        if (!pipe->dead)
            pipe->upstream->connectToHost(QHostAddress::LocalHost, m_targetPort);
    }
}

void LoopbackProxy::forward(Pipe *pipe, QTcpSocket *from, QTcpSocket *to)
{
    // Read even on a dead pipe, so the sender's bytes are taken in and dropped.
    const QByteArray data = from->readAll();
    if (pipe->dead)
        return;
    // Bytes that arrive while the upstream is still connecting wait here, and the connected
    // handler sends them in order.
    if (to == pipe->upstream && to->state() != QAbstractSocket::ConnectedState)
        pipe->pending += data;
    else
        to->write(data);
}

void LoopbackProxy::close(Pipe *pipe)
{
    // Whoever removes the pipe from the list does the cleanup; a repeated call stops before
    // touching freed memory.
    if (!m_pipes.removeOne(pipe))
        return;
    // The handlers capture `pipe`, so they must be cut before disconnectFromHost(), which can emit
    // disconnected at once and re-enter.
    pipe->client->disconnect(this);
    pipe->upstream->disconnect(this);
    pipe->client->disconnectFromHost();
    pipe->upstream->disconnectFromHost();
    // Deferred because close() may be running inside a signal of this very socket.
    pipe->client->deleteLater();
    pipe->upstream->deleteLater();
    delete pipe;
}

} // namespace kv::test
