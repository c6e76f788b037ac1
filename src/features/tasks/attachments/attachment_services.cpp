/*
 * Routes uploads, file lookups and desktop opens to the default service or to a replacement. The
 * one AttachmentServices object is read again on each call, so a replacement set later applies
 * from the next call on, and an unset member falls back to the default. openWebUrl and
 * openLocalFile make their own checks and then meet in handOver.
 */
#include "features/tasks/attachments/attachment_services.h"

#include "services/files/file_download_service.h"
#include "services/uploads/api_service.h"
#include "services/uploads/s3_service.h"
#include "utils/log.h"

#include <QDesktopServices>

namespace kv::tasks {

using namespace Qt::Literals::StringLiterals;

AttachmentServices &attachmentServices()
{
    static AttachmentServices services;
    return services;
}

FileDownloadService &attachmentFiles()
{
    FileDownloadService *files = attachmentServices().files;
    return files ? *files : FileDownloadService::instance();
}

// The strings are taken by value so that the coroutine owns them while it is suspended; references
// could dangle once the caller has returned.
QCoro::Task<Result<FileMetadata>> uploadFromMenu(QString path, QString name, QString mime)
{
    if (const auto &upload = attachmentServices().menuUpload) {
        QCoro::Task<Result<FileMetadata>> task = upload(path, name, kAttachmentFolder, mime);
        co_return co_await std::move(task);
    }
    QCoro::Task<Result<FileMetadata>> task = ApiService::instance()->uploadAttachmentFromPath(path, name, kAttachmentFolder, mime);
    co_return co_await std::move(task);
}

QCoro::Task<Result<FileMetadata>> uploadDropped(QString path, QString name, QString mime)
{
    if (const auto &upload = attachmentServices().dropUpload) {
        QCoro::Task<Result<FileMetadata>> task = upload(path, name, kAttachmentFolder, mime);
        co_return co_await std::move(task);
    }
    QCoro::Task<Result<FileMetadata>> task = S3Service::instance()->uploadFile(path, name, kAttachmentFolder, mime);
    co_return co_await std::move(task);
}

bool isFetchableUrl(const QString &url)
{
    // StrictMode makes malformed text an invalid URL instead of repairing it. The card models
    // build their image URLs in the same mode, so the URL tested here is the one shown.
    return !url.isEmpty() && attachmentFiles().isAllowedUrl(QUrl(url, QUrl::StrictMode));
}

namespace {

bool handOver(const QUrl &url)
{
    if (const auto &open = attachmentServices().openUrl)
        return open(url);
    return QDesktopServices::openUrl(url);
}

} // namespace

bool openWebUrl(const QString &url)
{
    const QUrl parsed(url.trimmed(), QUrl::TolerantMode);
    const QString scheme = parsed.scheme().toLower();
    // An http or https address without a host is refused as well. The log line names the scheme
    // and leaves out the address.
    if (!parsed.isValid() || parsed.host().isEmpty() || (scheme != u"https" && scheme != u"http")) {
        logLine(u"[task-attachments] ", u"refused to open an address with the scheme \""_s + scheme + u'"');
        return false;
    }
    return handOver(parsed);
}

bool openLocalFile(const QString &path)
{
    return !path.isEmpty() && handOver(QUrl::fromLocalFile(path));
}

} // namespace kv::tasks
