#pragma once

// A raw HTTP peer of the bridge for tests: writes bytes as given and reads what comes back, turning the
// event loop (the bridge runs on the same thread) while it waits.

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QTcpSocket>
#include <QTest>

namespace kv::test {

class BridgeSocket
{
public:
    explicit BridgeSocket(quint16 port)
    {
        m_socket.connectToHost(QHostAddress::LocalHost, port);
        QObject::connect(&m_socket, &QTcpSocket::readyRead, [this] { received += m_socket.readAll(); });
        QObject::connect(&m_socket, &QTcpSocket::disconnected, [this] { closed = true; });
    }
    void write(const QByteArray &bytes) { m_socket.write(bytes); }
    // Turns the event loop until `done` holds or ms pass.
    template<typename F>
    bool waitFor(F done, int ms = 5000)
    {
        QDeadlineTimer deadline(ms);
        while (!done() && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QTest::qWait(2);
        }
        return done();
    }
    bool waitClosed(int ms = 5000) { return waitFor([this] { return closed; }, ms); }
    bool waitBytes(qsizetype n, int ms = 5000) { return waitFor([this, n] { return received.size() >= n; }, ms); }
    int status() const { return received.mid(9, 3).toInt(); }
    QByteArray body() const
    {
        const qsizetype at = received.indexOf("\r\n\r\n");
        return at < 0 ? QByteArray() : received.mid(at + 4);
    }

    QByteArray received;
    bool closed = false;

private:
    QTcpSocket m_socket;
};

// One request, answered and closed: the socket with what it received.
inline QByteArray requestBytes(const QByteArray &method, const QByteArray &target, const QByteArray &body = {})
{
    QByteArray r = method + ' ' + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    if (!body.isEmpty() || method == "POST")
        r += "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n";
    return r + "\r\n" + body;
}

} // namespace kv::test
