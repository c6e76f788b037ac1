/*
 * Answers requests from a table filled by route(), using the event loop of the thread that made
 * it, so a test must keep that loop running while it waits. onRequest() counts the hit, looks up
 * the path and either sends the whole body and closes, or parks the socket in m_held with the
 * unsent bytes for sendMore() to release.
 */
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

// A loopback HTTP/1.1 server for the media window's fetches. A path answers with its body and status;
// a "held" path sends its headers and the first `heldFirst` bytes, then nothing until sendMore().
class MediaHttpServer : public QObject
{
public:
    struct Route
    {
        int status = 200;
        QByteArray body;
        bool held = false;
        qsizetype heldFirst = 0;
    };

    MediaHttpServer()
    {
        // With no port given the system picks a free one; url() reads it back.
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = m_server.nextPendingConnection())
                connect(s, &QTcpSocket::readyRead, this, [this, s] { onRequest(s); });
        });
    }

    QString url(const QString &path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }
    void route(const QString &path, Route r) { m_routes.insert(path, r); }
    int hits(const QString &path) const { return m_hits.value(path); }

    // Sends the next `n` bytes on every held connection of `path`.
    void sendMore(const QString &path, qsizetype n)
    {
        for (Held &h : m_held) {
            if (h.path != path || !h.socket)
                continue;
            // left() stops at what remains: with 60 bytes unsent, asking for 100 sends 60. The
            // socket then stays open.
            const QByteArray piece = h.rest.left(n);
            h.rest.remove(0, piece.size());
            h.socket->write(piece);
            h.socket->flush();
        }
    }

private:
    struct Held
    {
        QString path;
        QPointer<QTcpSocket> socket;
        QByteArray rest;
    };

    void onRequest(QTcpSocket *s)
    {
        const QByteArray head = s->readAll();
        const QList<QByteArray> first = head.left(head.indexOf("\r\n")).split(' ');
        const QString path = QString::fromLatin1(first.value(1));
        ++m_hits[path];
        const Route r = m_routes.value(path, Route{404, "missing"});
        // Content-Length states the full body even on a held path, so the client knows that more
        // is to come.
        QByteArray out = "HTTP/1.1 " + QByteArray::number(r.status) + " X\r\nContent-Type: application/octet-stream\r\n"
                         + "Content-Length: " + QByteArray::number(r.body.size()) + "\r\nConnection: close\r\n\r\n";
        if (r.held) {
            s->write(out + r.body.left(r.heldFirst));
            s->flush();
            m_held.append(Held{path, s, r.body.mid(r.heldFirst)});
            return;
        }
        s->write(out + r.body);
        s->flush();
        s->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QString, Route> m_routes;
    QHash<QString, int> m_hits;
    QList<Held> m_held;
};
