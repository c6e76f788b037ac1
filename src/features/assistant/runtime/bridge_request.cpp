/*
 * Parses the head of an HTTP/1.1 request and writes the starts of the bridge's answers, working on
 * byte arrays without a socket. A caller finds the end of the head first and then passes those
 * bytes to the parser, which gives either a full result or none. The body is not read here: its
 * length and chunked form are just recorded, and the size limits are left to the caller.
 */
#include "features/assistant/runtime/bridge_request.h"

#include "features/assistant/runtime/bridge_protocol.h"

#include <QList>
#include <QUrl>

namespace kv::assistant::bridge {

namespace {

QByteArray reasonOf(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 404:
        return "Not Found";
    default:
        return "Internal Server Error";
    }
}

QByteArray decoded(const QByteArray &part)
{
    QByteArray plus = part;
    // Plus signs must go before the percent-decoding, or an encoded plus would become a space too:
    // "a+b%2Bc" gives "a b+c".
    plus.replace('+', ' ');
    return QByteArray::fromPercentEncoding(plus);
}

} // namespace

qsizetype headEnd(const QByteArray &buffer)
{
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    // Counts the four bytes of the line ends, so "GET / HTTP/1.1" with its blank line gives 14 + 4
    // = 18.
    return end < 0 ? -1 : end + 4;
}

std::optional<BridgeRequestHead> parseHead(const QByteArray &head)
{
    // Each line keeps its "\r" after this split; the trimmed() calls below remove it.
    const QList<QByteArray> lines = head.split('\n');
    if (lines.isEmpty())
        return std::nullopt;
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    if (requestLine.size() != 3 || !requestLine[2].startsWith("HTTP/1."))
        return std::nullopt;
    BridgeRequestHead r;
    r.method = requestLine[0];
    const QByteArray target = requestLine[1];
    if (!target.startsWith('/'))
        return std::nullopt;
    const qsizetype q = target.indexOf('?');
    // The query is cut off before decoding, so an encoded "?" stays part of the path.
    r.path = QString::fromUtf8(QByteArray::fromPercentEncoding(q < 0 ? target : target.left(q)));
    if (q >= 0) {
        // Splitting comes before decoding here as well, so "t=a%26b" gives the token "a&b" and not
        // two parameters.
        const QList<QByteArray> params = target.mid(q + 1).split('&');
        for (const QByteArray &param : params) {
            const qsizetype eq = param.indexOf('=');
            const QByteArray name = decoded(eq < 0 ? param : param.left(eq));
            const QByteArray value = eq < 0 ? QByteArray() : decoded(param.mid(eq + 1));
            // The first "t" wins and later ones are ignored, even when the first is empty;
            // hasToken tells an empty token from a missing one.
            if (name == kTokenParam && !r.hasToken) {
                r.hasToken = true;
                r.token = value;
            } else if (name == "since" && !r.since) {
                r.since = QString::fromUtf8(value);
            }
        }
    }
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        if (line.isEmpty())
            continue;
        const qsizetype colon = line.indexOf(':');
        // A header line without a colon, or with no name before it, makes the whole head
        // malformed.
        if (colon <= 0)
            return std::nullopt;
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "content-length") {
            bool ok = false;
            const qint64 n = value.toLongLong(&ok);
            if (!ok || n < 0)
                return std::nullopt;
            r.contentLength = n;
        } else if (name == "transfer-encoding") {
            r.chunked = true;
        }
    }
    return r;
}

QByteArray textResponse(int status, const QByteArray &body)
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonOf(status) + "\r\n";
    out += "content-type: text/plain; charset=utf-8\r\n";
    // The length is in bytes, so the body must already be encoded as UTF-8.
    out += "content-length: " + QByteArray::number(body.size()) + "\r\n";
    out += "connection: close\r\n\r\n";
    out += body;
    return out;
}

QByteArray streamResponseHead()
{
    // There is no content-length because the stream has no known end.
    return "HTTP/1.1 200 OK\r\n"
           "content-type: text/event-stream\r\n"
           "cache-control: no-cache\r\n"
           "connection: keep-alive\r\n\r\n";
}

} // namespace kv::assistant::bridge
