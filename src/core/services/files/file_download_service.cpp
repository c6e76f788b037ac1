#include "services/files/file_download_service.h"

#include "config/deployment.h"

#include "services/files/external_launcher.h"
#include "utils/clock.h"
#include "utils/log.h"
#include "utils/safe_path.h"
#include "utils/loopback_url.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>
#include <QSaveFile>
#include <QScopeGuard>
#include <QStandardPaths>

#include <QCoro/QCoroNetworkReply>
#include <QCoro/QCoroSignal>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unistd.h>

namespace kv {

namespace {

constexpr auto kPrefix = u"[files] ";
constexpr qint64 kIndexFreshMs = 3000;
constexpr qsizetype kCharsetWindow = 2048;
const auto kMetaCharset = QStringLiteral("<meta charset=\"utf-8\">");
const auto kOpener = QStringLiteral("xdg-open");

// Owns a reply for one transfer; the reply may also go away with its network manager.
class ReplyGuard
{
public:
    explicit ReplyGuard(QNetworkReply *reply) : m_reply(reply) {}
    ReplyGuard(const ReplyGuard &) = delete;
    ReplyGuard &operator=(const ReplyGuard &) = delete;
    ~ReplyGuard()
    {
        if (!m_reply)
            return;
        QObject::disconnect(m_reply, nullptr, nullptr, nullptr);
        if (m_reply->isRunning())
            m_reply->abort();
        m_reply->deleteLater();
    }

private:
    QPointer<QNetworkReply> m_reply;
};

// Why a finished reply failed, or nothing when it brought a 2xx answer.
std::optional<Error> replyError(QNetworkReply *reply)
{
    const QVariant statusAttr = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int status = statusAttr.isValid() ? statusAttr.toInt() : 0;
    if (status >= 300 || (status != 0 && status < 200))
        return Error{Error::Kind::Http, {}, QStringLiteral("Tải tệp thất bại (HTTP %1)").arg(status), {}, {}, status};
    if (reply->error() != QNetworkReply::NoError) {
        // errorString() may quote the URL with its query: keep only the code.
        return Error::network(QStringLiteral("Không tải được tệp (lỗi mạng %1)").arg(int(reply->error())));
    }
    return std::nullopt;
}

bool isHtmlName(const QString &name)
{
    return name.endsWith(u".html", Qt::CaseInsensitive) || name.endsWith(u".htm", Qt::CaseInsensitive);
}

} // namespace

namespace {


// The local backend stand-in keeps its files on a loopback http address: those are fetched too.
bool deploymentKeepsFilesOnLoopback()
{
    const Deployment &d = deployment();
    return isLoopbackHttp(QUrl(d.objectStorePublicBaseUrl)) || isLoopbackHttp(QUrl(d.backendUrl));
}

} // namespace

FileDownloadService &FileDownloadService::instance()
{
    // Lives until the process ends; never destroyed after the application object.
    static auto *service = new FileDownloadService(Options{{}, {}, deploymentKeepsFilesOnLoopback()});
    return *service;
}

FileDownloadService::FileDownloadService(QObject *parent) : FileDownloadService(Options{}, parent) {}

FileDownloadService::FileDownloadService(Options options, QObject *parent)
    : QObject(parent), m_options(std::move(options)), m_network(new QNetworkAccessManager(this))
{
}

FileDownloadService::~FileDownloadService() = default;

// ---- locations ----

QString FileDownloadService::attachmentsDir() const
{
    const QString docs = m_options.documentsDir.isEmpty()
                             ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                             : m_options.documentsDir;
    return QDir::cleanPath(docs + QStringLiteral("/attachments"));
}

QString FileDownloadService::indexFilePath() const
{
    return attachmentsDir() + QStringLiteral("/custom_paths.json");
}

QString FileDownloadService::htmlPreviewDir() const
{
    const QString temp = m_options.tempDir.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::TempLocation)
                                                     : m_options.tempDir;
    return QDir::cleanPath(temp + QStringLiteral("/html_preview"));
}

QString FileDownloadService::urlKey(const QString &url)
{
    return QString::fromLatin1(QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Md5).toHex().left(12));
}

QString FileDownloadService::localPathFor(const QString &url, const QString &fileName) const
{
    const QString folder = attachmentsDir() + u'/' + urlKey(url);
    return childPathInside(folder, fileName).value_or(QString());
}

// ---- URLs ----


bool FileDownloadService::isAllowedUrl(const QUrl &url) const
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == u"https")
        return true;
    if (scheme == u"http" && m_options.allowInsecureLoopback)
        return isLoopbackHost(url.host());
    return false;
}

Result<QUrl> FileDownloadService::checkedUrl(const QString &url) const
{
    const QUrl parsed(url, QUrl::StrictMode);
    if (!isAllowedUrl(parsed))
        return Error::other(QStringLiteral("Liên kết tệp không hợp lệ hoặc không an toàn"));
    return parsed;
}

// ---- index ----

QJsonObject FileDownloadService::readIndex()
{
    const qint64 now = clock().nowMs();
    if (m_index && now - m_indexReadAtMs < kIndexFreshMs)
        return *m_index;

    QJsonObject index;
    m_indexDamaged = false;
    QFile f(indexFilePath());
    if (f.exists()) {
        QJsonParseError err{};
        const QJsonDocument doc =
            f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll(), &err) : QJsonDocument();
        if (err.error == QJsonParseError::NoError && doc.isObject())
            index = doc.object();
        else
            m_indexDamaged = true;
    }
    m_index = index;
    m_indexReadAtMs = now;
    return index;
}

std::optional<QString> FileDownloadService::resolveLocalPath(const QString &url, const QString &fileName)
{
    const QJsonValue saved = readIndex().value(url);
    if (saved.isString() && QFileInfo(saved.toString()).isFile())
        return saved.toString();
    const QString cached = localPathFor(url, fileName);
    if (!cached.isEmpty() && QFileInfo(cached).isFile())
        return cached;
    return std::nullopt;
}

std::optional<QString> FileDownloadService::savedDirectoryFor(const QString &url)
{
    const QJsonValue saved = readIndex().value(url);
    if (saved.isString() && QFileInfo(saved.toString()).isDir())
        return saved.toString();
    return std::nullopt;
}

Result<void> FileDownloadService::rememberSavedPath(const QString &url, const QString &path)
{
    // Read fresh, change, write back: all in one go on this thread, so recordings never interleave.
    m_index.reset();
    QJsonObject index = readIndex();
    index.insert(url, QFileInfo(path).absoluteFilePath());

    const QString file = indexFilePath();
    if (!QDir().mkpath(attachmentsDir())) {
        m_index.reset();
        return Error::other(QStringLiteral("Không tạo được thư mục ") + attachmentsDir());
    }
    if (m_indexDamaged) {
        const QString keep = file + QStringLiteral(".damaged-") + QString::number(clock().nowMs());
        if (std::rename(QFile::encodeName(file).constData(), QFile::encodeName(keep).constData()) != 0) {
            m_index.reset();
            return Error::other(QStringLiteral("Không giữ lại được tệp chỉ mục hỏng: ")
                                + QString::fromLocal8Bit(std::strerror(errno)));
        }
        logLine(kPrefix, QStringLiteral("custom_paths.json hỏng, đã giữ lại bản cũ ở ") + keep);
        m_indexDamaged = false;
    }

    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(QJsonDocument(index).toJson(QJsonDocument::Compact)) < 0
        || !out.commit()) {
        m_index.reset();
        return Error::other(QStringLiteral("Không ghi được custom_paths.json: ") + out.errorString());
    }
    m_index = index;
    m_indexReadAtMs = clock().nowMs();
    return {};
}

// ---- transfers ----

QCoro::Task<Result<void>> FileDownloadService::transfer(QUrl url, std::function<bool(const QByteArray &)> sink,
                                                        ProgressFn onProgress)
{
    QPointer self(this);
    QNetworkRequest request(url);
    // Every redirect is checked against the same rule as the first URL.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    QNetworkReply *r = m_network->get(request);
    ReplyGuard guard(r);

    bool sinkFailed = false;
    bool redirectRefused = false;
    connect(r, &QNetworkReply::readyRead, r, [r, &sink, &sinkFailed] {
        if (sinkFailed)
            return;
        if (!sink(r->readAll())) {
            sinkFailed = true;
            r->abort();
        }
    });
    connect(r, &QNetworkReply::redirected, r, [this, r, &redirectRefused](const QUrl &next) {
        if (isAllowedUrl(next)) {
            Q_EMIT r->redirectAllowed();
        } else {
            redirectRefused = true;
            r->abort();
        }
    });
    if (onProgress) {
        // Qt reports a made-up total at the end of a body of unknown length: go by the header.
        connect(r, &QNetworkReply::downloadProgress, r, [r, onProgress](qint64 received, qint64 total) {
            if (total > 0 && r->header(QNetworkRequest::ContentLengthHeader).toLongLong() > 0)
                onProgress(double(received) / double(total));
        });
    }

    co_await r;
    if (!self) // the reply went with the network manager
        co_return Error::cancelled();
    if (redirectRefused)
        co_return Error::other(QStringLiteral("Liên kết tệp chuyển hướng tới địa chỉ không an toàn"));
    if (!sinkFailed && r->bytesAvailable() > 0 && !sink(r->readAll()))
        sinkFailed = true;
    if (sinkFailed)
        co_return Error::other(QStringLiteral("Không ghi được tệp tải về"));
    if (auto err = replyError(r))
        co_return *err;
    co_return Result<void>{};
}

QCoro::Task<Result<QString>> FileDownloadService::fetchToFile(QUrl url, QString target, ProgressFn onProgress)
{
    QPointer self(this);
    // One transfer per target at a time: they would share "<target>.part".
    while (m_busyTargets.contains(target)) {
        co_await qCoro(this, &FileDownloadService::targetReleased);
        if (!self)
            co_return Error::cancelled();
    }
    m_busyTargets.insert(target);
    auto release = qScopeGuard([self, target] {
        if (self) {
            self->m_busyTargets.remove(target);
            Q_EMIT self->targetReleased();
        }
    });

    const QString folder = QFileInfo(target).absolutePath();
    if (!QDir().mkpath(folder))
        co_return Error::other(QStringLiteral("Không tạo được thư mục ") + folder);

    const QString partPath = target + QStringLiteral(".part");
    QFile part(partPath);
    if (!part.open(QIODevice::WriteOnly | QIODevice::Truncate))
        co_return Error::other(QStringLiteral("Không ghi được tệp: ") + part.errorString());
    bool committed = false;
    auto dropPart = qScopeGuard([&part, &committed] {
        if (!committed) {
            part.close();
            part.remove();
        }
    });

    // Arguments are built before the co_await: GCC 12 mishandles temporaries inside one.
    const auto sink = [&part](const QByteArray &chunk) { return part.write(chunk) == chunk.size(); };
    const Result<void> fetched = co_await transfer(url, sink, std::move(onProgress));
    if (!fetched.ok())
        co_return fetched.error();

    if (!part.flush() || ::fsync(part.handle()) != 0)
        co_return Error::other(QStringLiteral("Không ghi được tệp: ") + part.errorString());
    part.close();
    if (part.error() != QFileDevice::NoError)
        co_return Error::other(QStringLiteral("Không ghi được tệp: ") + part.errorString());
    if (std::rename(QFile::encodeName(partPath).constData(), QFile::encodeName(target).constData()) != 0)
        co_return Error::other(QStringLiteral("Không ghi được tệp: ") + QString::fromLocal8Bit(std::strerror(errno)));
    committed = true;
    co_return target;
}

QCoro::Task<Result<QByteArray>> FileDownloadService::fetchBytes(QUrl url)
{
    QByteArray body;
    const auto sink = [&body](const QByteArray &chunk) {
        body.append(chunk);
        return true;
    };
    const Result<void> fetched = co_await transfer(url, sink, ProgressFn());
    if (!fetched.ok())
        co_return fetched.error();
    co_return body;
}

QCoro::Task<Result<QString>> FileDownloadService::download(QString url, QString fileName, ProgressFn onProgress)
{
    const Result<QUrl> checked = checkedUrl(url);
    if (!checked.ok())
        co_return checked.error();
    const QString target = localPathFor(url, fileName);
    if (target.isEmpty())
        co_return Error::other(QStringLiteral("Tên tệp không hợp lệ"));
    const QUrl source = checked.value();
    Result<QString> done = co_await fetchToFile(source, target, std::move(onProgress));
    co_return done;
}

QCoro::Task<Result<QString>> FileDownloadService::downloadToPath(QString url, QString path, ProgressFn onProgress)
{
    QPointer self(this);
    const Result<QUrl> checked = checkedUrl(url);
    if (!checked.ok())
        co_return checked.error();
    const QString target = QFileInfo(path).absoluteFilePath();
    const QUrl source = checked.value();
    const Result<QString> done = co_await fetchToFile(source, target, std::move(onProgress));
    if (!self)
        co_return Error::cancelled();
    if (!done.ok())
        co_return done;
    // The file is in place; an index that cannot be written only costs the "open" shortcut later.
    if (const Result<void> saved = rememberSavedPath(url, target); !saved.ok())
        logLine(kPrefix, saved.error().toString());
    co_return target;
}

// ---- HTML ----

QByteArray FileDownloadService::withCharsetDeclared(const QByteArray &body)
{
    QString text = QString::fromUtf8(body);
    if (text.left(kCharsetWindow).contains(u"charset", Qt::CaseInsensitive))
        return body;
    static const QRegularExpression head(QStringLiteral("<head[^>]*>"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = head.match(text);
    text.insert(m.hasMatch() ? m.capturedEnd() : 0, kMetaCharset);
    return text.toUtf8();
}

QCoro::Task<Result<QString>> FileDownloadService::saveHtmlPreview(QString url, QString fileName)
{
    QPointer self(this);
    const Result<QUrl> checked = checkedUrl(url);
    if (!checked.ok())
        co_return checked.error();
    const QUrl source = checked.value();
    const Result<QByteArray> body = co_await fetchBytes(source);
    if (!self)
        co_return Error::cancelled();
    if (!body.ok())
        co_return body.error();

    // The preview folder sits in the shared temporary directory under a fixed name: make sure it is
    // ours and private before writing into it.
    QString error;
    const QString root = htmlPreviewDir();
    if (!ensureOwnedPrivateDirectory(root, &error))
        co_return Error::other(QStringLiteral("Không tạo được thư mục xem trước: ") + error);
    const QString folder = root + u'/' + urlKey(url);
    if (!QDir().mkpath(folder))
        co_return Error::other(QStringLiteral("Không tạo được thư mục ") + folder);

    const QString name = isHtmlName(fileName) ? fileName : fileName + QStringLiteral(".html");
    const std::optional<QString> path = childPathInside(folder, name);
    if (!path)
        co_return Error::other(QStringLiteral("Tên tệp không hợp lệ"));

    QSaveFile out(*path);
    const QByteArray bytes = withCharsetDeclared(body.value());
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        co_return Error::other(QStringLiteral("Không ghi được tệp xem trước: ") + out.errorString());
    co_return *path;
}

QCoro::Task<Result<void>> FileDownloadService::openHtmlAttachment(QString url, QString fileName, HtmlOrigin origin)
{
    if (origin == HtmlOrigin::Other) {
        Result<void> opened = co_await openUrl(url);
        co_return opened;
    }
    QPointer self(this);
    const Result<QString> preview = co_await saveHtmlPreview(url, fileName);
    if (!self)
        co_return Error::cancelled();
    if (!preview.ok())
        co_return preview.error();
    const QStringList arguments{preview.value()};
    Result<void> ran = co_await externalLauncher().run(kOpener, arguments);
    co_return ran;
}

QCoro::Task<Result<QString>> FileDownloadService::fetchHtmlText(QString url)
{
    const Result<QUrl> checked = checkedUrl(url);
    if (!checked.ok())
        co_return checked.error();
    const QUrl source = checked.value();
    const Result<QByteArray> body = co_await fetchBytes(source);
    if (!body.ok())
        co_return body.error();
    co_return QString::fromUtf8(body.value());
}

// ---- outside programs ----

QCoro::Task<Result<void>> FileDownloadService::revealInFolder(QString filePath)
{
    const QString folder = QFileInfo(filePath).absolutePath();
    Result<void> opened = co_await openFolder(folder);
    co_return opened;
}

QCoro::Task<Result<void>> FileDownloadService::openFolder(QString folderPath)
{
    // An absolute path starts with "/", so xdg-open never reads it as an option.
    const QStringList arguments{QFileInfo(folderPath).absoluteFilePath()};
    Result<void> ran = co_await externalLauncher().run(kOpener, arguments);
    co_return ran;
}

QCoro::Task<Result<void>> FileDownloadService::openUrl(QString url)
{
    const Result<QUrl> checked = checkedUrl(url);
    if (!checked.ok())
        co_return checked.error();
    const QStringList arguments{checked.value().toString(QUrl::FullyEncoded)};
    Result<void> ran = co_await externalLauncher().run(kOpener, arguments);
    co_return ran;
}

} // namespace kv
