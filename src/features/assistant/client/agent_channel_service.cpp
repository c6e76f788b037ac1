/*
 * Talks to the agent bridge over HTTP. Each request goes to a URL built by uri(), which carries
 * the token as "t". The short requests run through exchange(), which yields the HTTP status or an
 * error, and their callers accept status 200 only. events() instead opens a long-lived reply and
 * hands it to an AgentEventStream, which feeds the bytes to its assembler, parses each complete
 * text and emits the events, then reports the end with an error or none.
 */
#include "features/assistant/client/agent_channel_service.h"

#include "utils/async.h"
#include "utils/clock.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace kv::assistant {

namespace {

// Sends a request and waits for its end or the limit (0: none): the status, or a failure.
QCoro::Task<Result<int>> exchange(QNetworkReply *reply, qint64 limitMs)
{
    // Shared by the finished handler, the timer and the coroutine, since any of them may be the
    // last to use it.
    struct Wait
    {
        PendingResult<bool> done;
        bool timedOut = false;
        Timer limit;
    };
    auto wait = std::make_shared<Wait>();
    const QPointer<QNetworkReply> guard = reply;
    QObject::connect(reply, &QNetworkReply::finished, reply, [wait] { wait->done.set(true); });
    if (limitMs > 0) {
        wait->limit.start(limitMs, [wait, guard] {
            // The waiting coroutine resumes inside set() and may drop its hold on the wait.
            const std::shared_ptr<Wait> keep = wait;
            // Set before the abort, because abort() emits finished at once and the waiting
            // coroutine may resume inside that call. Set later, the timeout would look like an
            // ordinary network error.
            keep->timedOut = true;
            if (guard)
                guard->abort();
            // Ends the wait even when the reply is already gone and there was nothing to abort.
            keep->done.set(true);
        });
    }
    co_await wait->done.wait();
    wait->limit.stop();
    // The reply was deleted elsewhere, for instance together with its network manager.
    if (!guard)
        co_return Error::cancelled();
    reply->deleteLater();
    if (wait->timedOut)
        co_return Error::timeout();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Without a status no HTTP answer came. A 404 does have one, so it is returned as a value and
    // not as an error.
    if (!status.isValid())
        co_return Error::network(reply->errorString());
    co_return status.toInt();
}

// An error for an answer that came with an unwanted status; the message is meant for the user and
// the status is kept beside it.
Error refused(const QString &message, int status)
{
    Error e;
    e.kind = Error::Kind::Http;
    e.message = message;
    e.httpStatus = status;
    return e;
}

} // namespace

AgentChannelService::AgentChannelService(QString baseUrl, QString token, QNetworkAccessManager *network)
    : m_baseUrl(std::move(baseUrl)), m_token(std::move(token)), m_network(network)
{
    if (!m_network) {
        // Without a manager from outside the service makes its own. Replies are children of their
        // manager, so such a service must live until its requests have ended.
        m_ownNetwork = std::make_shared<QNetworkAccessManager>();
        m_network = m_ownNetwork.get();
    }
}

AgentChannelService::~AgentChannelService() = default;

QString AgentChannelService::base() const
{
    QString b = m_baseUrl.trimmed();
    // The paths added later start with a slash, so a base ending in "//" must lose both.
    while (b.endsWith(QLatin1Char('/')))
        b.chop(1);
    return b;
}

QUrl AgentChannelService::uri(const QString &path, const std::optional<std::pair<QString, QString>> &param) const
{
    QUrl url(base() + path);
    // Encoded by hand so that reserved characters cannot split the query: the token "a&b" gives
    // "t=a%26b", and a since of 42 then adds "&since=42".
    QString query = QStringLiteral("t=") + QString::fromLatin1(QUrl::toPercentEncoding(m_token));
    if (param)
        query += QLatin1Char('&') + QString::fromLatin1(QUrl::toPercentEncoding(param->first)) + QLatin1Char('=')
                 + QString::fromLatin1(QUrl::toPercentEncoding(param->second));
    url.setQuery(query, QUrl::StrictMode);
    return url;
}

QString AgentChannelService::fileUrl(const QString &id) const
{
    return uri(QStringLiteral("/file"), std::make_pair(QStringLiteral("id"), id)).toString(QUrl::FullyEncoded);
}

QString AgentChannelService::mimeFromName(const QString &name)
{
    // Goes by the name alone and ignores case, so "Photo.PNG" is image/png. A name with another
    // ending or none counts as JPEG.
    const QString lower = name.toLower();
    if (lower.endsWith(QLatin1String(".png")))
        return QStringLiteral("image/png");
    if (lower.endsWith(QLatin1String(".gif")))
        return QStringLiteral("image/gif");
    if (lower.endsWith(QLatin1String(".webp")))
        return QStringLiteral("image/webp");
    if (lower.endsWith(QLatin1String(".heic")))
        return QStringLiteral("image/heic");
    if (lower.endsWith(QLatin1String(".bmp")))
        return QStringLiteral("image/bmp");
    return QStringLiteral("image/jpeg");
}

QByteArray AgentChannelService::sendBody(const QString &text, const QString &conv, const std::optional<QByteArray> &imageBytes,
                                         const QString &imageName, bool resume)
{
    QJsonObject body{{QStringLiteral("text"), text}};
    // Optional keys are left out instead of being sent empty or false.
    if (!conv.isEmpty())
        body.insert(QStringLiteral("conv"), conv);
    if (resume)
        body.insert(QStringLiteral("resume"), true);
    if (imageBytes) {
        // A blank name falls back to one whose ending matches the default type. The bytes 1, 2, 3
        // without a name give "data:image/jpeg;base64,AQID".
        const QString name = imageName.trimmed().isEmpty() ? QStringLiteral("image.jpg") : imageName.trimmed();
        const QString dataUrl = QStringLiteral("data:") + mimeFromName(name) + QStringLiteral(";base64,")
                                + QString::fromLatin1(imageBytes->toBase64());
        body.insert(QStringLiteral("image"), QJsonObject{{QStringLiteral("name"), name}, {QStringLiteral("dataUrl"), dataUrl}});
    }
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

QCoro::Task<bool> AgentChannelService::check() const
{
    QNetworkRequest request(uri(QStringLiteral("/check")));
    const Result<int> status = co_await exchange(m_network->get(request), kCheckLimitMs);
    // A timeout, a network failure and any status but 200 all give false.
    co_return status.ok() && status.value() == 200;
}

// Returns whatever status arrives and leaves judging it to the caller. The arguments are taken by
// value so that they last as long as the coroutine.
QCoro::Task<Result<int>> AgentChannelService::post(QUrl url, QByteArray body, qint64 limitMs) const
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    QCoro::Task<Result<int>> task = exchange(m_network->post(request, body), limitMs);
    co_return co_await std::move(task);
}

QCoro::Task<Result<void>> AgentChannelService::send(QString text, QString conv, std::optional<QByteArray> imageBytes,
                                                    QString imageName, bool resume) const
{
    QCoro::Task<Result<int>> task = post(uri(QStringLiteral("/send")), sendBody(text, conv, imageBytes, imageName, resume), kSendLimitMs);
    const Result<int> status = co_await std::move(task);
    if (!status.ok())
        co_return status.error();
    // Other success codes such as 204 count as refused too.
    if (status.value() != 200)
        co_return refused(QStringLiteral("Gửi tin thất bại"), status.value());
    co_return Result<void>();
}

QCoro::Task<Result<void>> AgentChannelService::respondPermission(QString requestId, bool allow) const
{
    // The answer names the request it belongs to and is either "allow" or "deny"; there is no
    // third state.
    const QJsonObject body{{QStringLiteral("request_id"), requestId},
                           {QStringLiteral("behavior"), allow ? QStringLiteral("allow") : QStringLiteral("deny")}};
    QCoro::Task<Result<int>> task
        = post(uri(QStringLiteral("/permission")), QJsonDocument(body).toJson(QJsonDocument::Compact), kPermissionLimitMs);
    const Result<int> status = co_await std::move(task);
    if (!status.ok())
        co_return status.error();
    if (status.value() != 200)
        co_return refused(QStringLiteral("Gửi phản hồi quyền thất bại"), status.value());
    co_return Result<void>();
}

AgentEventStream *AgentChannelService::events(qint64 since, QObject *parent) const
{
    QNetworkRequest request(uri(QStringLiteral("/events"), std::make_pair(QStringLiteral("since"), QString::number(since))));
    request.setRawHeader("Accept", "text/event-stream");
    request.setRawHeader("Cache-Control", "no-cache");
    // The stream must come live from the bridge, not from a cache.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    // A stream can be silent for long stretches, so the request sets no transfer timeout of its
    // own.
    request.setTransferTimeout(0);
    return new AgentEventStream(m_network->get(request), parent);
}

AgentEventStream::AgentEventStream(QNetworkReply *reply, QObject *parent) : QObject(parent), m_reply(reply)
{
    // Nothing is read ahead of the reader: the socket is read only as this buffer empties.
    reply->setReadBufferSize(512 * 1024);
    // The status is known once the headers are in. Until it proves to be 200, m_ok keeps body
    // bytes away from the assembler.
    connect(reply, &QNetworkReply::metaDataChanged, this, [this] {
        const int status = m_reply ? m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() : 0;
        m_ok = status == 200;
    });
    connect(reply, &QNetworkReply::readyRead, this, &AgentEventStream::onReadyRead);
    connect(reply, &QNetworkReply::finished, this, &AgentEventStream::onFinished);
}

AgentEventStream::~AgentEventStream()
{
    // Stops the request together with the stream, so that no reply goes on without a reader.
    close();
}

void AgentEventStream::close()
{
    m_ended = true;
    if (QNetworkReply *r = m_reply.data()) {
        m_reply.clear();
        // Disconnected before the abort, which would otherwise call onFinished() at once. Closing
        // emits nothing itself, and a second call finds no reply and does nothing.
        r->disconnect(this);
        r->abort();
        r->deleteLater();
    }
}

void AgentEventStream::onReadyRead()
{
    if (!m_reply || m_ended)
        return;
    const QPointer<AgentEventStream> self = this;
    // Read even when the status is not 200, so that the body of a refusal does not sit in the
    // limited buffer.
    const QByteArray bytes = m_reply->readAll();
    if (!m_ok)
        return;
    m_assembler.feed(bytes, [this, self](const QByteArray &text) {
        // A slot on eventArrived may close or delete the stream while further texts from the same
        // bytes are waiting.
        if (!self || m_ended)
            return;
        // Text that does not parse as an event is dropped and the stream goes on.
        if (const std::optional<AgentEvent> event = parseAgentEvent(text))
            Q_EMIT eventArrived(*event);
    });
}

void AgentEventStream::onFinished()
{
    if (m_ended || !m_reply)
        return;
    const QPointer<AgentEventStream> self = this;
    // Kept in a local because a slot may call close(), which clears m_reply; deleteLater() leaves
    // the object itself alive until control is back in the event loop.
    QNetworkReply *reply = m_reply.data();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    std::optional<Error> error;
    // Only an answer with a wrong status is a refusal. A failed connection has no status and takes
    // the other branch, where the reply's own error is reported.
    if (status.isValid() && status.toInt() != 200) {
        error = refused(QStringLiteral("Máy chủ agent từ chối kết nối"), status.toInt());
    } else {
        // Bytes may still be in the buffer when the reply finishes, so they are read before
        // finish() handles what the assembler has left.
        onReadyRead();
        if (!self)
            return;
        m_assembler.finish([this, self](const QByteArray &text) {
            if (!self || m_ended)
                return;
            if (const std::optional<AgentEvent> event = parseAgentEvent(text))
                Q_EMIT eventArrived(*event);
        });
        if (!self)
            return;
        // The other side closing the connection is a normal end for a stream and is reported
        // without an error.
        if (reply->error() != QNetworkReply::NoError && reply->error() != QNetworkReply::RemoteHostClosedError)
            error = Error::network(reply->errorString());
    }
    // The state is settled before the signal and no member is used after it, so a slot may delete
    // the stream.
    m_ended = true;
    m_reply.clear();
    reply->deleteLater();
    Q_EMIT ended(error);
}

} // namespace kv::assistant
