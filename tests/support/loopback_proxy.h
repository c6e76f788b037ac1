#pragma once

#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QUrl>

#include <memory>

class QTcpSocket;

namespace kv::test {

// A TCP proxy on loopback between the client and a server, for dead-link tests. It forwards both ways
// until blackhole(): from then on every connection it carries, and every one it accepts, stays open and
// forwards nothing (no FIN, no RST: what a dead link looks like). After restore() the connections it
// accepts forward again; one that went dead stays dead, like a connection whose state the link lost.
class LoopbackProxy : public QObject
{
public:
    explicit LoopbackProxy(quint16 targetPort, QObject *parent = nullptr);
    ~LoopbackProxy() override;

    bool listen();
    quint16 port() const { return m_server.serverPort(); }
    // http://127.0.0.1:<port>
    QUrl url() const;

    void blackhole();
    void restore();
    bool isBlackholed() const { return m_blackholed; }

    // Connections accepted so far, and those of them accepted since the last restore().
    int connectionCount() const { return m_accepted; }
    int connectionsSinceRestore() const { return m_acceptedSinceRestore; }

private:
    struct Pipe;
    void accept();
    void forward(Pipe *pipe, QTcpSocket *from, QTcpSocket *to);
    void close(Pipe *pipe);

    QTcpServer m_server;
    quint16 m_targetPort;
    QList<Pipe *> m_pipes;
    bool m_blackholed = false;
    int m_accepted = 0;
    int m_acceptedSinceRestore = 0;
};

} // namespace kv::test
