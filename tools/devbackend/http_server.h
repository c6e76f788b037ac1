#pragma once

#include "http_types.h"

#include <QHostAddress>
#include <QObject>
#include <QTcpServer>
#include <QWebSocketServer>

#include <functional>
#include <memory>
#include <optional>

namespace kv::devbackend {

// What becomes of a request once its line and headers have arrived, before any of its body is read.
struct Admission
{
    std::optional<HttpReply> refusal; // answered at once; the body is never read
    qint64 maxBody = 0;               // the longest body read
    HttpReply tooLarge;               // the answer to a longer one
};

// HTTP/1.1 on a QTcpServer: keep-alive, Content-Length and chunked bodies, "Expect: 100-continue". Each
// request's head goes to `admit` first, so that a caller without a key, a token or a signature, or a body
// over the limit, is answered before the body is read. WebSocket upgrades on the same port are handed to
// a QWebSocketServer and come out of newWebSocketConnection().
class HttpServer : public QObject
{
    Q_OBJECT

public:
    using Admit = std::function<Admission(const HttpRequest &head)>;
    using Handler = std::function<HttpReply(const HttpRequest &request)>;

    HttpServer(Admit admit, Handler handler, QObject *parent = nullptr);

    // The bound port, or 0.
    quint16 listen(const QHostAddress &address, quint16 port);

Q_SIGNALS:
    void newWebSocketConnection(QWebSocket *socket);

private:
    void accept();

    Admit m_admit;
    Handler m_handler;
    QTcpServer m_tcp;
    QWebSocketServer m_webSockets;
};

} // namespace kv::devbackend
