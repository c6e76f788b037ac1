#include "features/assistant/runtime/local_agent_bridge.h"

#include "utils/log.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>

namespace kv::assistant {

namespace {

const QString kBridgeLog = QStringLiteral("[bridge] ");

// A stream whose reader falls this far behind is dropped; it reconnects and asks for a replay.
constexpr qint64 kMaxStreamBacklog = 64LL * 1024 * 1024;

} // namespace

LocalAgentBridge &LocalAgentBridge::instance()
{
    static LocalAgentBridge *bridge = new LocalAgentBridge;
    return *bridge;
}

LocalAgentBridge::LocalAgentBridge(QObject *parent) : QObject(parent), m_defaultConversation(bridge::randomUuidV4())
{
}

LocalAgentBridge::~LocalAgentBridge()
{
    stop();
}

std::optional<int> LocalAgentBridge::port() const
{
    if (!m_server)
        return std::nullopt;
    return int(m_server->serverPort());
}

std::optional<QString> LocalAgentBridge::baseUrl() const
{
    if (!m_server)
        return std::nullopt;
    return QStringLiteral("http://127.0.0.1:") + QString::number(m_server->serverPort());
}

Result<LocalAgentBridge::Started> LocalAgentBridge::start(const std::optional<QString> &token, const QString &workingDir)
{
    stop();
    m_cli = std::make_unique<ClaudeCli>(ClaudeCli::resolveExecutable());
    m_workingDir = workingDir;
    m_token = token && !token->isEmpty() ? *token : bridge::randomToken();
    m_startedConversations.clear();
    m_defaultConversation = bridge::randomUuidV4();
    m_counter = 0;
    m_kept.clear();

    auto *server = new QTcpServer(this);
    if (!server->listen(QHostAddress::LocalHost, 0)) {
        const QString reason = server->errorString();
        delete server;
        return Error::other(reason);
    }
    m_server = server;
    connect(server, &QTcpServer::newConnection, this, &LocalAgentBridge::onNewConnection);
    connect(server, &QTcpServer::acceptError, this, [this](QAbstractSocket::SocketError) {
        if (m_server)
            logLine(kBridgeLog, QStringLiteral("server lỗi: ") + m_server->errorString());
    });
    m_heartbeat.startPeriodic(bridge::kPingIntervalMs, [this] { ping(); });
    const QString url = *baseUrl();
    logLine(kBridgeLog, QStringLiteral("chạy ở ") + url + QStringLiteral(" (wd=") + workingDir + QLatin1Char(')'));
    return Started{*m_token, url};
}

void LocalAgentBridge::stop()
{
    m_heartbeat.stop();
    // Runs waiting or running belong to the server being stopped: none of them answers any more.
    ++m_generation;
    m_queue.clear();
    if (m_current)
        m_current->kill();
    const QList<QTcpSocket *> sockets = m_connections.keys();
    m_connections.clear();
    m_streams.clear();
    for (QTcpSocket *socket : sockets) {
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
    if (QTcpServer *server = std::exchange(m_server, nullptr)) {
        server->close();
        server->deleteLater();
    }
}

void LocalAgentBridge::onNewConnection()
{
    while (m_server && m_server->hasPendingConnections()) {
        QTcpSocket *socket = m_server->nextPendingConnection();
        auto conn = std::make_shared<Connection>();
        m_connections.insert(socket, conn);
        const QPointer<QTcpSocket> guard = socket;
        // A request not complete within its time is not waited for.
        conn->deadline.start(bridge::kRequestDeadlineMs, [this, guard] {
            if (guard)
                dropConnection(guard);
        });
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { dropConnection(socket); });
        connect(socket, &QTcpSocket::errorOccurred, this, [this, socket](QAbstractSocket::SocketError e) {
            if (e != QAbstractSocket::RemoteHostClosedError)
                dropConnection(socket);
        });
        onReadyRead(socket);
    }
}

void LocalAgentBridge::dropConnection(QTcpSocket *socket)
{
    if (!m_connections.remove(socket))
        return;
    m_streams.removeAll(QPointer<QTcpSocket>(socket));
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

void LocalAgentBridge::onReadyRead(QTcpSocket *socket)
{
    const auto found = m_connections.constFind(socket);
    if (found == m_connections.constEnd())
        return;
    const std::shared_ptr<Connection> conn = *found;
    if (conn->answered) {
        socket->readAll(); // what a stream's reader sends after its request is not looked at
        return;
    }
    if (!conn->head) {
        conn->buffer += socket->read(bridge::kMaxHeadBytes + 1 - conn->buffer.size());
        const qsizetype end = bridge::headEnd(conn->buffer);
        if (end < 0) {
            if (conn->buffer.size() > bridge::kMaxHeadBytes)
                answer(socket, 400, "bad request");
            return;
        }
        conn->head = bridge::parseHead(conn->buffer.left(end));
        conn->buffer.remove(0, end);
        if (!conn->head) {
            answer(socket, 400, "bad request");
            return;
        }
        // Who asks is known before the body is read.
        if (!conn->head->hasToken || !m_token || !bridge::tokensEqual(conn->head->token, m_token->toUtf8())) {
            answer(socket, 401, "unauthorized");
            return;
        }
        if (conn->head->chunked || conn->head->contentLength > bridge::kMaxBodyBytes) {
            answer(socket, 400, "bad request");
            return;
        }
    }
    const qint64 want = conn->head->contentLength;
    if (conn->buffer.size() < want)
        conn->buffer += socket->read(want - conn->buffer.size());
    if (conn->buffer.size() < want)
        return;
    conn->answered = true;
    conn->deadline.stop();
    const QByteArray body = conn->buffer.left(want);
    conn->buffer.clear();
    handle(socket, *conn->head, body);
}

void LocalAgentBridge::handle(QTcpSocket *socket, const BridgeRequestHead &head, const QByteArray &body)
{
    const QString &path = head.path;
    if (head.method == "GET" && path == QLatin1String("/check"))
        answer(socket, 200, "ok");
    else if (head.method == "GET" && path == QLatin1String("/events"))
        openStream(socket, head.since);
    else if (head.method == "POST" && path == QLatin1String("/send"))
        onSend(socket, body);
    else if (head.method == "POST" && path == QLatin1String("/permission"))
        answer(socket, 200, "ok");
    else
        answer(socket, 404, "not found");
}

void LocalAgentBridge::answer(QTcpSocket *socket, int status, const QByteArray &body)
{
    if (const auto conn = m_connections.value(socket)) {
        conn->answered = true;
        conn->deadline.stop();
    }
    socket->write(bridge::textResponse(status, body));
    socket->flush();
    socket->disconnectFromHost();
}

void LocalAgentBridge::openStream(QTcpSocket *socket, const std::optional<QString> &since)
{
    socket->write(bridge::streamResponseHead());
    socket->write(bridge::kConnected);
    socket->write(bridge::flushPad());
    bool ok = false;
    const qint64 after = since ? since->toLongLong(&ok) : 0;
    if (since && ok) {
        for (const KeptEvent &e : m_kept) {
            if (e.seq > after)
                socket->write(e.line);
        }
    }
    socket->flush();
    m_streams.append(socket);
}

void LocalAgentBridge::onSend(QTcpSocket *socket, const QByteArray &body)
{
    const std::optional<QString> text = decodeStrictUtf8(body);
    if (!text) {
        logLine(kBridgeLog, QStringLiteral("xử lý /send lỗi: nội dung không phải UTF-8 hợp lệ"));
        answer(socket, 500, "error");
        return;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject()) {
        answer(socket, 400, "bad request");
        return;
    }
    const QJsonObject o = doc.object();
    QueuedRun run;
    run.text = bridge::textForm(o.value(QLatin1String("text")));
    run.image = o.value(QLatin1String("image"));
    const QJsonValue conv = o.value(QLatin1String("conv"));
    run.conv = conv.isString() && !conv.toString().trimmed().isEmpty() ? conv.toString().trimmed() : m_defaultConversation;
    run.resume = o.value(QLatin1String("resume")) == QJsonValue(true);
    answer(socket, 200, "ok");
    enqueue(std::move(run));
}

bool LocalAgentBridge::writeToStream(QTcpSocket *socket, const QByteArray &bytes)
{
    if (socket->state() != QAbstractSocket::ConnectedState || socket->bytesToWrite() > kMaxStreamBacklog
        || socket->write(bytes) != bytes.size())
        return false;
    socket->flush();
    return true;
}

void LocalAgentBridge::ping()
{
    const QList<QPointer<QTcpSocket>> streams = m_streams;
    for (const QPointer<QTcpSocket> &s : streams) {
        if (s && !writeToStream(s, bridge::kPing))
            dropConnection(s);
    }
}

void LocalAgentBridge::broadcast(const bridge::ReplyEvent &event)
{
    const qint64 seq = ++m_counter;
    KeptEvent kept{bridge::eventWireText(bridge::replyJson(event, seq)), seq};
    m_kept.push_back(kept);
    while (m_kept.size() > size_t(bridge::kKeptEvents))
        m_kept.pop_front();
    const QList<QPointer<QTcpSocket>> streams = m_streams;
    for (const QPointer<QTcpSocket> &s : streams) {
        if (s && !writeToStream(s, kept.line))
            dropConnection(s);
    }
    Q_EMIT replyEmitted(seq);
}

} // namespace kv::assistant
