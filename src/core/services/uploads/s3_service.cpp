#include "services/uploads/s3_service.h"

#include "config/deployment.h"
#include "services/uploads/ascii_file_name.h"
#include "services/uploads/network_transfer.h"
#include "services/uploads/sigv4.h"
#include "utils/application_owned.h"
#include "utils/clock.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <optional>

namespace kv {

namespace {

// SHA-256 of a file read in chunks, as lower-case hex; nullopt when it cannot be read.
std::optional<QByteArray> hashFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return std::nullopt;
    return hash.result().toHex();
}

QByteArray hostHeader(const QUrl &url)
{
    QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    const int port = url.port();
    const int defaultPort = url.scheme() == QLatin1String("https") ? 443 : 80;
    if (port != -1 && port != defaultPort)
        host += ':' + QByteArray::number(port);
    return host;
}

Error fileError(const QString &why)
{
    return Error{Error::Kind::Other, {}, QStringLiteral("Không đọc được tệp: ") + why, {}, {}, 0};
}

} // namespace

S3Service::S3Service(QObject *parent) : QObject(parent) {}

S3Service *S3Service::instance()
{
    static S3Service *service = ownedByApplication(new S3Service);
    return service;
}

QString S3Service::objectKey(const QString &folder, const QString &fileName, qint64 epochMs)
{
    return folder + QLatin1Char('/') + QString::number(epochMs) + QLatin1Char('_') + asciiFileName(fileName);
}

qint64 S3Service::uniqueStamp(const QString &folder, const QString &fileName)
{
    // Stamps handed out earlier than now can no longer collide with a new one.
    const qint64 now = clock().nowMs();
    m_lastStamps.removeIf([now](QHash<QString, qint64>::iterator it) { return it.value() < now; });
    const QString base = objectKey(folder, fileName, 0);
    qint64 &last = m_lastStamps[base];
    last = std::max(now, last + 1);
    return last;
}

QCoro::Task<Result<FileMetadata>> S3Service::uploadFile(QString filePath, QString fileName, QString folder,
                                                        QString contentType, Progress onProgress)
{
    QPointer self(this);
    // First pass: the hash the signature needs, read in chunks off the UI thread.
    const std::optional<QByteArray> payloadHash = co_await QtConcurrent::run(hashFile, filePath);
    if (!self)
        co_return Error::cancelled();
    if (!payloadHash)
        co_return fileError(QFileInfo(filePath).fileName());

    // Second pass: the body is streamed from the file.
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        co_return fileError(QFileInfo(filePath).fileName());
    Result<FileMetadata> stored = co_await put(&file, file.size(), *payloadHash, std::move(fileName),
                                               std::move(folder), std::move(contentType), std::move(onProgress));
    co_return stored;
}

QCoro::Task<Result<FileMetadata>> S3Service::upload(QByteArray bytes, QString fileName, QString folder,
                                                    QString contentType, Progress onProgress)
{
    const QByteArray payloadHash = sigv4::sha256Hex(bytes);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    Result<FileMetadata> stored = co_await put(&buffer, bytes.size(), payloadHash, std::move(fileName),
                                               std::move(folder), std::move(contentType), std::move(onProgress));
    co_return stored;
}

QCoro::Task<Result<FileMetadata>> S3Service::put(QIODevice *body, qint64 size, QByteArray payloadHash,
                                                 QString fileName, QString folder, QString contentType,
                                                 Progress onProgress)
{
    QPointer self(this);
    const Deployment &d = deployment();
    const QString key = objectKey(folder, fileName, uniqueStamp(folder, fileName));

    QUrl url(d.objectStoreEndpoint);
    QString prefix = url.path();
    while (prefix.endsWith(QLatin1Char('/')))
        prefix.chop(1);
    const QByteArray canonicalUri = sigv4::encodePath(prefix + QLatin1Char('/') + d.objectStoreBucket
                                                      + QLatin1Char('/') + key);
    url.setPath(QString::fromLatin1(canonicalUri), QUrl::StrictMode);
    url.setQuery(QString());

    const QByteArray date = sigv4::amzDate(clock().now());
    const QByteArray type = contentType.toUtf8();
    sigv4::Request toSign;
    toSign.method = "PUT";
    toSign.canonicalUri = canonicalUri;
    toSign.headers = {{"content-type", type},
                      {"host", hostHeader(url)},
                      {"x-amz-content-sha256", payloadHash},
                      {"x-amz-date", date}};
    toSign.payloadHash = payloadHash;
    const sigv4::Signature signature = sigv4::sign(
        toSign, sigv4::Credentials{d.objectStoreAccessKey, d.objectStoreSecretKey, d.objectStoreRegion}, date);

    QNetworkRequest request(url);
    // A redirect is a failed upload, not something to follow with the signed body.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setRawHeader("Content-Type", type);
    request.setRawHeader("x-amz-date", date);
    request.setRawHeader("x-amz-content-sha256", payloadHash);
    request.setRawHeader("Authorization", signature.authorization);
    request.setHeader(QNetworkRequest::ContentLengthHeader, size);

    TransferProgress progress;
    if (onProgress) {
        progress = [onProgress](qint64 sent, qint64 total) {
            if (total > 0)
                onProgress(double(sent) / double(total));
        };
    }
    Result<supabase::HttpResponse> answer =
        co_await sendRequest(m_nam, request, "PUT", body, {},
                             TransferTimeouts{kConnectTimeoutMs, kSendTimeoutMs, kReceiveTimeoutMs}, progress);
    if (!self)
        co_return Error::cancelled();
    if (!answer)
        co_return answer.error();
    const int status = answer.value().status;
    if (status < 200 || status > 299) {
        Error e{Error::Kind::Http, {}, QStringLiteral("HTTP %1").arg(status), {}, {}, status};
        co_return e;
    }

    QString publicBase = d.objectStorePublicBaseUrl;
    while (publicBase.endsWith(QLatin1Char('/')))
        publicBase.chop(1);
    co_return FileMetadata(fileName, size, contentType, publicBase + QLatin1Char('/') + key);
}

} // namespace kv
