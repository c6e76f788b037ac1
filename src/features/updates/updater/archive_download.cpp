/*
 * Streams one HTTP download to disk and reduces its many ways of ending to a Result. Signal
 * handlers write the body, report progress and watch the time limit, while the coroutine waits for
 * the reply to finish. A handler that gives up records its reason in a shared Stop value before
 * aborting, because the abort itself would only show as a cancelled operation. After the wait the
 * outcome is chosen in a fixed order: user cancel, recorded reason, then the reply's own error.
 */
#include "features/updates/updater/archive_download.h"

#include "utils/application_owned.h"
#include "utils/clock.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <QCoro/QCoroNetworkReply>

namespace kv {

// The flag is set before the abort, because aborting finishes the reply and downloadToFile then
// tells a user's cancel from its other aborts by this flag.
void DownloadCancel::cancel()
{
    m_cancelled = true;
    if (m_abort)
        m_abort();
}

namespace {

QNetworkAccessManager &archiveClient()
{
    static QNetworkAccessManager *client = [] {
        auto *c = ownedByApplication(new QNetworkAccessManager);
        c->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
        return c;
    }();
    return *client;
}

// The category goes into `code` as well as the message; LinuxUpdater::download reads `code` to
// build its own text.
Error categoryError(const char *category)
{
    Error e = Error::network(QString::fromLatin1(category));
    e.code = QString::fromLatin1(category);
    return e;
}

bool isConnectionError(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::TimeoutError:
        return true;
    // Other errors, such as a failed TLS handshake or a refused redirect, end up as "unknown".
    default:
        return false;
    }
}

} // namespace

QCoro::Task<Result<void>> downloadToFile(QUrl url, QString path, std::function<void(std::optional<double>)> onProgress,
                                         std::shared_ptr<DownloadCancel> cancel, int connectTimeoutMs)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        co_return Error::other(file.errorString());

    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    QPointer<QNetworkReply> reply = archiveClient().get(request);
    // The network layer holds at most this much ahead of the disk.
    reply->setReadBufferSize(1 << 20);

    // The first reason wins: handlers set it only while it is None, so a late timer cannot replace
    // a bad status.
    enum class Stop { None, ConnectTimeout, BadStatus, WriteFailed };
    auto stop = std::make_shared<Stop>(Stop::None);
    auto writeError = std::make_shared<QString>();

    Timer connectLimit;
    // Runs until the headers or the first body bytes arrive; both handlers below stop it, so a
    // slow but living transfer is not cut off.
    connectLimit.start(connectTimeoutMs, [reply, stop] {
        if (reply && *stop == Stop::None) {
            *stop = Stop::ConnectTimeout;
            reply->abort();
        }
    });
    cancel->setAbort([reply] {
        if (reply)
            reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, stop, &connectLimit] {
        connectLimit.stop();
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (status.isValid() && (status.toInt() < 200 || status.toInt() > 299) && *stop == Stop::None) {
            *stop = Stop::BadStatus;
            // Not from inside the reply's own signal: the network layer is still delivering it.
            QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
        }
    });
    // The body goes to disk as it arrives: memory holds one network buffer at a time.
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, stop, writeError, &file, &connectLimit] {
        connectLimit.stop();
        if (*stop != Stop::None)
            return;
        const QByteArray chunk = reply->readAll();
        // A short write, as on a full disk, also counts as failure; going on would leave a hole in
        // the archive.
        if (file.write(chunk) != chunk.size()) {
            *stop = Stop::WriteFailed;
            *writeError = file.errorString();
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [onProgress, stop](qint64 received, qint64 total) {
        if (!onProgress || *stop != Stop::None)
            return;
        // The total is -1 when the server sends no length. With 300 of 1200 bytes the callback
        // gets 0.25; without a total it gets none.
        if (total >= 1)
            onProgress(double(received) / double(total));
        else
            onProgress(std::nullopt);
    });

    if (reply->isRunning())
        co_await qCoro(reply.data()).waitForFinished();
    connectLimit.stop();
    // The token may outlive this download; a later cancel() must not reach for its reply.
    cancel->setAbort({});

    // Bytes may remain that no readyRead has handed over; without this the file could end short.
    if (reply && *stop == Stop::None && reply->error() == QNetworkReply::NoError && reply->bytesAvailable() > 0) {
        const QByteArray rest = reply->readAll();
        if (file.write(rest) != rest.size()) {
            *stop = Stop::WriteFailed;
            *writeError = file.errorString();
        }
    }
    // A reply destroyed meanwhile counts as aborted, not as success.
    const QNetworkReply::NetworkError error = reply ? reply->error() : QNetworkReply::OperationCanceledError;
    if (reply) {
        // The handlers hold references to `file` and `connectLimit`, which live in this
        // coroutine's frame, while the reply lives on until the event loop deletes it.
        QObject::disconnect(reply, nullptr, nullptr, nullptr);
        reply->deleteLater();
    }
    // Writes are buffered, so a full disk may show only at this flush.
    if (*stop == Stop::None && error == QNetworkReply::NoError && !file.flush()) {
        *stop = Stop::WriteFailed;
        *writeError = file.errorString();
    }
    file.close();

    // Tested first: a cancel gives Cancelled even when the body had already arrived in full.
    if (cancel->isCancelled())
        co_return Error::cancelled();
    switch (*stop) {
    case Stop::ConnectTimeout:
        co_return categoryError("connectionTimeout");
    case Stop::BadStatus:
        co_return categoryError("badResponse");
    case Stop::WriteFailed:
        co_return Error::other(*writeError);
    case Stop::None:
        break;
    }
    if (error == QNetworkReply::NoError)
        co_return Result<void>();
    // Qt numbers content errors from 201 and server errors from 401: ContentNotFoundError is 203,
    // InternalServerError 401. Both mean the server answered.
    const int code = int(error);
    if ((code >= 201 && code <= 299) || (code >= 401 && code <= 499))
        co_return categoryError("badResponse");
    if (isConnectionError(error))
        co_return categoryError("connectionError");
    co_return categoryError("unknown");
}

} // namespace kv
