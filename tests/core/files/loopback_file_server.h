#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QTcpServer>
#include <QUrl>

class QTcpSocket;

namespace kv::test {

// Serves canned files over HTTP/1.1 on 127.0.0.1, one request per connection, for download tests.
class LoopbackFileServer : public QObject
{
    Q_OBJECT
public:
    struct File
    {
        int status = 200;
        QByteArray body;
        bool sendLength = true;   // without it the body ends when the connection closes
        qsizetype cutAfter = -1;  // close the connection after this many body bytes
        QByteArray location;      // a Location header (redirects)
    };

    explicit LoopbackFileServer(QObject *parent = nullptr);
    ~LoopbackFileServer() override;
    bool listen();
    QUrl url(const QString &path) const;
    void serve(const QString &path, File file) { m_files.insert(path, std::move(file)); }
    int requestCount() const { return m_requests; }

private:
    void onReadyRead(QTcpSocket *socket);

    QTcpServer m_server;
    QHash<QString, File> m_files;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    int m_requests = 0;
};

} // namespace kv::test
