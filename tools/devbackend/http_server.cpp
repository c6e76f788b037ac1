#include "http_server.h"

#include <QTcpSocket>
#include <QUrl>
#include <QWebSocket>

namespace kv::devbackend {

namespace {

constexpr qsizetype kMaxHead = 64 * 1024;    // request line and headers
constexpr qsizetype kMaxChunkLine = 1024;    // one chunk-size line or trailer line
constexpr qint64 kReadBuffer = 1024 * 1024;
// A refused request's body up to this size is read and dropped, so that a client still sending it gets to
// read the answer; a longer one ends the connection at once.
constexpr qint64 kDiscardLimit = 1024 * 1024;

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 300: return "Multiple Choices";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 406: return "Not Acceptable";
    case 409: return "Conflict";
    case 413: return "Payload Too Large";
    case 416: return "Range Not Satisfiable";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    default: return "Unknown";
    }
}

HttpReply plainError(int status)
{
    return HttpReply::json(status, QJsonObject{{QStringLiteral("message"), QString::fromLatin1(reasonPhrase(status))}});
}

// Request line and headers; false when they are not HTTP.
bool parseHead(const QByteArray &head, HttpRequest &out, QByteArray &version)
{
    const QList<QByteArray> lines = head.split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    if (first.size() != 3 || !first[2].startsWith("HTTP/1."))
        return false;
    out.method = QString::fromLatin1(first[0]);
    version = first[2];
    QByteArray target = first[1];
    if (!target.startsWith('/')) // absolute form
        target = QUrl::fromEncoded(target).toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority);
    const qsizetype q = target.indexOf('?');
    out.rawPath = q < 0 ? target : target.left(q);
    out.path = QUrl::fromPercentEncoding(out.rawPath);
    out.rawQuery = q < 0 ? QByteArray() : target.mid(q + 1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        if (line.isEmpty())
            continue;
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            return false;
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        const auto it = out.headers.find(name);
        if (it == out.headers.end())
            out.headers.insert(name, value);
        else
            *it += ", " + value;
    }
    return true;
}

// The size of a chunk-size line: hexadecimal digits, then optional extensions after ";" (HTTP/1.1
// chunked coding); -1 for anything else.
qint64 chunkSize(const QByteArray &line)
{
    const qsizetype semicolon = line.indexOf(';');
    const QByteArray digits = (semicolon < 0 ? line : line.left(semicolon)).trimmed();
    if (digits.isEmpty() || digits.size() > 15)
        return -1;
    qint64 size = 0;
    for (const char c : digits) {
        const int v = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (v < 0)
            return -1;
        size = size * 16 + v;
    }
    return size;
}

// One client connection: reads requests one after another and answers each in turn.
class Connection : public QObject
{
public:
    Connection(QTcpSocket *socket, const HttpServer::Admit &admit, const HttpServer::Handler &handler,
               QWebSocketServer &webSockets)
        : QObject(socket), m_socket(socket), m_admit(admit), m_handler(handler), m_webSockets(webSockets)
    {
        // Bounds what the socket buffers ahead of this reader.
        socket->setReadBufferSize(kReadBuffer);
        connect(socket, &QTcpSocket::readyRead, this, &Connection::onReadyRead);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

private:
    enum class State { Head, Body, ChunkSize, ChunkData, ChunkEnd, Trailer, Discard, Closing };

    void onReadyRead()
    {
        while (m_state != State::Closing && m_socket->bytesAvailable() > 0) {
            if (!step())
                return;
        }
    }

    // Moves on as far as the buffered bytes allow; false when more must arrive first (or the socket left).
    bool step()
    {
        switch (m_state) {
        case State::Head:
            return readHead();
        case State::Body: {
            m_request.body += m_socket->read(m_remaining - m_request.body.size());
            if (m_request.body.size() < m_remaining)
                return false;
            dispatch();
            return true;
        }
        case State::ChunkSize: {
            const QByteArray line = readLine();
            if (line.isNull())
                return false;
            const qint64 size = chunkSize(line);
            if (size < 0)
                return fail(400);
            if (size > m_admission.maxBody - m_request.body.size())
                return refuse(m_admission.tooLarge, -1);
            m_remaining = size;
            m_state = size == 0 ? State::Trailer : State::ChunkData;
            return true;
        }
        case State::ChunkData: {
            const QByteArray part = m_socket->read(m_remaining);
            m_request.body += part;
            m_remaining -= part.size();
            if (m_remaining == 0)
                m_state = State::ChunkEnd;
            return m_remaining == 0;
        }
        case State::ChunkEnd: {
            const QByteArray line = readLine();
            if (line.isNull())
                return false;
            if (!line.trimmed().isEmpty())
                return fail(400);
            m_state = State::ChunkSize;
            return true;
        }
        case State::Trailer: {
            const QByteArray line = readLine();
            if (line.isNull())
                return false;
            if (line.trimmed().isEmpty())
                dispatch();
            return true;
        }
        case State::Discard:
            m_remaining -= m_socket->skip(m_remaining);
            if (m_remaining > 0)
                return false;
            close();
            return false;
        case State::Closing:
            return false;
        }
        return false;
    }

    // One line of a chunked body; a null array while it is incomplete.
    QByteArray readLine()
    {
        if (!m_socket->canReadLine()) {
            if (m_socket->bytesAvailable() > kMaxChunkLine)
                fail(400);
            return {};
        }
        const QByteArray line = m_socket->readLine(kMaxChunkLine);
        return line.isNull() ? QByteArray("") : line;
    }

    bool readHead()
    {
        // Peek first: a WebSocket upgrade goes on to the WebSocket server with its bytes untouched.
        const QByteArray buffered = m_socket->peek(kMaxHead + 4);
        const qsizetype end = buffered.indexOf("\r\n\r\n");
        if (end < 0) {
            if (buffered.size() > kMaxHead)
                return fail(431);
            return false;
        }
        m_request = HttpRequest{};
        if (!parseHead(buffered.left(end), m_request, m_version))
            return fail(400);
        if (m_request.header("upgrade").compare("websocket", Qt::CaseInsensitive) == 0) {
            m_socket->disconnect();
            m_socket->setReadBufferSize(0);
            m_state = State::Closing;
            m_webSockets.handleConnection(m_socket);
            deleteLater();
            return false;
        }
        m_socket->skip(end + 4);
        const QByteArray connection = m_request.header("connection").toLower();
        m_keepAlive = m_version == "HTTP/1.1" ? !connection.contains("close") : connection.contains("keep-alive");

        const bool chunked = m_request.header("transfer-encoding").toLower().contains("chunked");
        qint64 length = 0;
        if (!chunked && m_request.headers.contains("content-length")) {
            bool ok = false;
            length = m_request.header("content-length").toLongLong(&ok);
            if (!ok || length < 0)
                return fail(400);
        }
        m_admission = m_admit(m_request);
        if (m_admission.refusal)
            return refuse(*m_admission.refusal, chunked ? -1 : length);
        if (chunked ? false : length > m_admission.maxBody)
            return refuse(m_admission.tooLarge, length);
        if ((chunked || length > 0) && m_request.header("expect").compare("100-continue", Qt::CaseInsensitive) == 0)
            m_socket->write("HTTP/1.1 100 Continue\r\n\r\n");
        m_remaining = length;
        m_state = chunked ? State::ChunkSize : State::Body;
        if (!chunked && length == 0)
            dispatch();
        return true;
    }

    void dispatch()
    {
        HttpReply reply;
        try {
            reply = m_handler(m_request);
        } catch (...) {
            reply = HttpReply::json(500, QJsonObject{{QStringLiteral("message"), QStringLiteral("internal error")}});
        }
        write(reply);
        m_request = HttpRequest{};
        m_state = State::Head;
        if (!m_keepAlive)
            close();
    }

    // Answers before the body is read. `pending` is what is left of it: 0 for none (the connection goes on),
    // the announced length (dropped unread when small, else the connection ends), -1 for an unknown amount.
    bool refuse(const HttpReply &reply, qint64 pending)
    {
        if (pending != 0)
            m_keepAlive = false;
        write(reply);
        m_request = HttpRequest{};
        if (pending > 0 && pending <= kDiscardLimit) {
            m_remaining = pending;
            m_state = State::Discard;
            return true;
        }
        m_state = State::Head;
        if (!m_keepAlive)
            close();
        return m_keepAlive;
    }

    bool fail(int status)
    {
        m_keepAlive = false;
        write(plainError(status));
        close();
        return false;
    }

    void write(const HttpReply &reply)
    {
        QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
        for (const auto &[name, value] : reply.headers)
            out += name + ": " + value + "\r\n";
        if (reply.status >= 200 && reply.status != 204)
            out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
        if (!m_keepAlive)
            out += "Connection: close\r\n";
        out += "\r\n";
        if (m_request.method != QLatin1String("HEAD"))
            out += reply.body;
        m_socket->write(out);
    }

    void close()
    {
        m_state = State::Closing;
        m_socket->disconnectFromHost();
    }

    QTcpSocket *m_socket;
    const HttpServer::Admit &m_admit;
    const HttpServer::Handler &m_handler;
    QWebSocketServer &m_webSockets;
    State m_state = State::Head;
    HttpRequest m_request;
    QByteArray m_version;
    Admission m_admission;
    qint64 m_remaining = 0;
    bool m_keepAlive = true;
};

} // namespace

HttpServer::HttpServer(Admit admit, Handler handler, QObject *parent)
    : QObject(parent)
    , m_admit(std::move(admit))
    , m_handler(std::move(handler))
    , m_webSockets(QStringLiteral("devbackend"), QWebSocketServer::NonSecureMode)
{
    connect(&m_tcp, &QTcpServer::newConnection, this, &HttpServer::accept);
    connect(&m_webSockets, &QWebSocketServer::newConnection, this, [this] {
        while (m_webSockets.hasPendingConnections())
            Q_EMIT newWebSocketConnection(m_webSockets.nextPendingConnection());
    });
}

quint16 HttpServer::listen(const QHostAddress &address, quint16 port)
{
    return m_tcp.listen(address, port) ? m_tcp.serverPort() : 0;
}

void HttpServer::accept()
{
    while (QTcpSocket *socket = m_tcp.nextPendingConnection())
        new Connection(socket, m_admit, m_handler, m_webSockets);
}

} // namespace kv::devbackend
