#pragma once

// A scripted ERP on loopback for the client's tests: it records every request it reads (method, raw path,
// raw query, headers, body) and answers from a queue, or holds answers until the test releases them.

#include <QByteArray>
#include <QEventLoop>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <optional>

namespace kv::test {

// The value of a task, running the event loop until it is there (for results without a default value).
template<typename T>
T awaited(QCoro::Task<T> &&task)
{
    std::optional<T> out;
    QEventLoop loop;
    auto runner = [&]() -> QCoro::Task<> {
        out.emplace(co_await std::move(task));
        loop.quit();
    }();
    if (!out)
        loop.exec();
    return std::move(*out);
}

class ErpStub : public QObject
{
public:
    struct Seen
    {
        QByteArray method, path, query, body;
        QHash<QByteArray, QByteArray> headers; // names in lower case
    };
    struct Answer
    {
        int status = 200;
        QByteArray body = "{}";
        QList<QPair<QByteArray, QByteArray>> headers;
    };

    explicit ErpStub(QObject *parent = nullptr) : QObject(parent)
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = m_server.nextPendingConnection())
                connect(s, &QTcpSocket::readyRead, this, [this, s] { read(s); });
        });
    }
    bool listen() { return m_server.listen(QHostAddress::LocalHost, 0); }
    quint16 port() const { return m_server.serverPort(); }
    // The ERP base as the deployment names it.
    QString base() const { return QStringLiteral("http://127.0.0.1:%1/erp").arg(port()); }

    // Answers for the next requests, in order; without one a request gets 200 "{}".
    void queue(Answer a) { m_answers.append(std::move(a)); }
    void queue(int status, QByteArray body) { queue(Answer{status, std::move(body), {}}); }
    // Standing answers by path ending, taken before the queue; the longest matching ending wins.
    QHash<QByteArray, Answer> byPath;
    // While holding, answers wait until release(i) (the i-th request held, from 0).
    bool hold = false;
    void release(int i)
    {
        if (i < m_held.size() && m_held[i].first)
            send(m_held[i].first, m_held[i].second);
    }
    int heldCount() const { return int(m_held.size()); }

    QList<Seen> seen;

private:
    void read(QTcpSocket *s)
    {
        m_buffers[s] += s->readAll();
        while (takeRequest(s)) {
        }
    }
    // Handles one whole request from the socket's buffer; false when none is complete.
    bool takeRequest(QTcpSocket *s)
    {
        QByteArray &buf = m_buffers[s];
        const qsizetype end = buf.indexOf("\r\n\r\n");
        if (end < 0)
            return false;
        Seen r;
        const QList<QByteArray> lines = buf.left(end).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        qsizetype length = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                r.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
        }
        length = r.headers.value("content-length").toLongLong();
        if (buf.size() < end + 4 + length)
            return false;
        r.method = first.value(0);
        const QByteArray target = first.value(1);
        const qsizetype q = target.indexOf('?');
        r.path = q < 0 ? target : target.left(q);
        r.query = q < 0 ? QByteArray() : target.mid(q + 1);
        r.body = buf.mid(end + 4, length);
        buf.remove(0, end + 4 + length);
        seen.append(r);
        // The longest path ending that matches ("/me/documents" before "/documents").
        Answer a;
        bool standing = false;
        qsizetype best = -1;
        for (auto it = byPath.cbegin(); it != byPath.cend(); ++it)
            if (r.path.endsWith(it.key()) && it.key().size() > best) {
                best = it.key().size();
                a = it.value();
                standing = true;
            }
        if (!standing && !m_answers.isEmpty())
            a = m_answers.takeFirst();
        if (hold)
            m_held.append({QPointer<QTcpSocket>(s), a});
        else
            send(s, a);
        return true;
    }
    static void send(QTcpSocket *s, const Answer &a)
    {
        QByteArray out = "HTTP/1.1 " + QByteArray::number(a.status) + " X\r\nContent-Type: application/json\r\n";
        for (const auto &[k, v] : a.headers)
            out += k + ": " + v + "\r\n";
        out += "Content-Length: " + QByteArray::number(a.body.size()) + "\r\n\r\n" + a.body;
        s->write(out);
    }

    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QList<Answer> m_answers;
    QList<QPair<QPointer<QTcpSocket>, Answer>> m_held;
};

} // namespace kv::test
