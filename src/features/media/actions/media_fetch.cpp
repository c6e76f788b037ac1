/*
 * Downloads a URL's body piece by piece into a caller's sink, checking the address before the
 * request and again at each redirect. fetch does the network work; fetchBytes and fetchToFile call
 * it with a sink that fills a byte array or a ".part" file. The loopback flag is shared by all
 * fetches, so it has to be set before the first plain http URL is fetched. Failures come back as
 * an Error in the Result.
 */
#include "features/media/actions/media_fetch.h"

#include "config/deployment.h"
#include "utils/application_owned.h"
#include "utils/clock.h"
#include "utils/loopback_url.h"

#include <QCoro/QCoroNetworkReply>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>

#include <cstdio>

namespace kv::media_fetch {

namespace {

bool g_loopbackHttp = false;

QNetworkAccessManager &network()
{
    static auto *manager = ownedByApplication(new QNetworkAccessManager);
    return *manager;
}

} // namespace

bool isAllowed(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == u"https")
        return true;
    // The flag alone is not enough: the host must be loopback too, so http to other hosts stays
    // refused.
    if (scheme == u"http" && g_loopbackHttp)
        return isLoopbackHost(url.host());
    return false;
}

void setLoopbackHttpAllowed(bool allowed)
{
    g_loopbackHttp = allowed;
}

bool loopbackHttpAllowed()
{
    return g_loopbackHttp;
}

void allowLoopbackHttpForLocalDeployment()
{
    const auto loopbackHttp = [](const QString &text) { return isLoopbackHttp(QUrl(text)); };
    const Deployment &d = deployment();
    // This writes the flag both ways: when neither URL is loopback http, an earlier permission is
    // withdrawn.
    setLoopbackHttpAllowed(loopbackHttp(d.objectStorePublicBaseUrl) || loopbackHttp(d.backendUrl));
}

// The arguments are taken by value because the coroutine still uses them after the caller's
// expression has ended. The handlers below only set flags and abort; the error is chosen after the
// wait.
QCoro::Task<Result<void>> fetch(QUrl url, std::function<bool(const QByteArray &)> sink, qint64 maxBytes,
                                std::function<void()> onChunk)
{
    if (!isAllowed(url))
        co_return Error::other(QStringLiteral("Liên kết không hợp lệ hoặc không an toàn"));
    QNetworkRequest request(url);
    // Under this policy Qt follows a redirect only after redirectAllowed is emitted, which lets
    // the handler below check each new address first.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    QPointer<QNetworkReply> reply = network().get(request);
    QNetworkReply *r = reply.data();

    bool refused = false;
    bool tooBig = false;
    bool sinkFailed = false;
    bool stalled = false;
    qint64 received = 0;
    Timer noData;
    // Armed again after every piece, so the limit measures silence and not the length of the whole
    // download.
    const auto armNoData = [&noData, &stalled, reply] {
        noData.start(kNoDataLimitMs, [&stalled, reply] {
            stalled = true;
            if (reply)
                reply->abort();
        });
    };
    QObject::connect(r, &QNetworkReply::redirected, r, [r, &refused](const QUrl &next) {
        if (isAllowed(next)) {
            Q_EMIT r->redirectAllowed();
        } else {
            // The flag is set before abort(), since abort() finishes the reply and the code after
            // the wait reads the flag.
            refused = true;
            r->abort();
        }
    });
    QObject::connect(r, &QNetworkReply::readyRead, r, [&] {
        const int status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // The body of an error page never reaches the sink; its status is reported after the wait.
        if (status != 200 || sinkFailed || tooBig)
            return;
        const QByteArray piece = r->readAll();
        received += piece.size();
        // Counted before the sink is called: with a limit of 100 and 90 received, a piece of 20
        // gives 110 and is dropped whole.
        if (maxBytes > 0 && received > maxBytes) {
            tooBig = true;
            r->abort();
            return;
        }
        if (!sink(piece)) {
            sinkFailed = true;
            r->abort();
            return;
        }
        armNoData();
        if (onChunk)
            onChunk();
    });
    // Armed before the wait as well, to cover a server that never sends anything.
    armNoData();
    co_await r;
    noData.stop();
    if (!reply)
        co_return Error::cancelled();
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // The flags are tested before the status and the reply's error, because an aborted reply only
    // reports a cancelled operation and would hide the real cause.
    if (refused)
        co_return Error::other(QStringLiteral("Liên kết chuyển hướng tới địa chỉ không an toàn"));
    if (stalled)
        co_return Error::timeout(QStringLiteral("Mạng không phản hồi sau 30 giây"));
    if (tooBig)
        co_return Error::other(QStringLiteral("Tệp quá lớn"));
    if (sinkFailed)
        co_return Error::other(QStringLiteral("Không ghi được tệp"));
    if (status != 200)
        co_return Error::network(QStringLiteral("Máy chủ trả về mã %1").arg(status));
    if (reply->error() != QNetworkReply::NoError)
        co_return Error::network(QStringLiteral("Lỗi mạng %1").arg(int(reply->error())));
    // A piece may still wait unread when the answer finished at once.
    if (reply->bytesAvailable() > 0) {
        const QByteArray rest = reply->readAll();
        received += rest.size();
        if (maxBytes > 0 && received > maxBytes)
            co_return Error::other(QStringLiteral("Tệp quá lớn"));
        if (!sink(rest))
            co_return Error::other(QStringLiteral("Không ghi được tệp"));
    }
    co_return Result<void>{};
}

// `body` lives in this coroutine's frame, so the sink's reference holds across the wait. A body of
// exactly `maxBytes` still passes.
QCoro::Task<Result<QByteArray>> fetchBytes(QUrl url, qint64 maxBytes)
{
    QByteArray body;
    std::function<bool(const QByteArray &)> sink = [&body](const QByteArray &piece) {
        body.append(piece);
        return true;
    };
    const Result<void> done = co_await fetch(url, sink, maxBytes);
    if (!done.ok())
        co_return done.error();
    co_return body;
}

QCoro::Task<Result<void>> fetchToFile(QUrl url, QString target)
{
    const QString partPath = target + QStringLiteral(".part");
    auto part = std::make_shared<QFile>(partPath);
    // Truncate drops what an earlier, broken-off download may have left under the same name.
    if (!part->open(QIODevice::WriteOnly | QIODevice::Truncate))
        co_return Error::other(part->errorString());
    std::function<bool(const QByteArray &)> sink = [part](const QByteArray &piece) {
        // A short write, as on a full disk, counts as a failure and ends the fetch.
        return part->write(piece) == piece.size();
    };
    const Result<void> fetched = co_await media_fetch::fetch(url, sink);
    part->close();
    // close() flushes buffered data, so a write error may show only now; that is why the file's
    // error is read after it.
    if (!fetched.ok() || part->error() != QFileDevice::NoError) {
        part->remove();
        co_return fetched.ok() ? Error::other(part->errorString()) : fetched.error();
    }
    // On POSIX systems rename replaces an existing target in one step, whereas QFile::rename
    // refuses when the target exists.
    if (std::rename(QFile::encodeName(partPath).constData(), QFile::encodeName(target).constData()) != 0) {
        part->remove();
        co_return Error::other(QStringLiteral("không đổi tên được tệp tạm"));
    }
    co_return Result<void>{};
}

} // namespace kv::media_fetch
