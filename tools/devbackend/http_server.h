#pragma once

#include "http_types.h"

#include <QAbstractHttpServer>

#include <functional>

namespace kv::devbackend {

// Plain HTTP on top of QAbstractHttpServer: every request, whatever its path and method, goes to one handler.
// WebSocket upgrades on the same port arrive through newWebSocketConnection().
class HttpServer : public QAbstractHttpServer
{
    Q_OBJECT

public:
    using Handler = std::function<HttpReply(const HttpRequest &)>;
    explicit HttpServer(Handler handler, QObject *parent = nullptr);

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    Handler m_handler;
};

} // namespace kv::devbackend
