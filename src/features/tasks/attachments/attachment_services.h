#pragma once

#include "models/file_metadata.h"
#include "utils/result.h"

#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <functional>

namespace kv {
class FileDownloadService;
}

namespace kv::tasks {

// What the attachment views use of the desktop, the object store and the download service. The
// process has one set; tests replace parts of it.
struct AttachmentServices
{
    // Uploads the file at `path` (streamed from disk) into `folder` as `name` with `mime`.
    using Upload = std::function<QCoro::Task<Result<FileMetadata>>(QString path, QString name, QString folder,
                                                                   QString mime)>;

    FileDownloadService *files = nullptr;         // nullptr: the process's download service
    std::function<bool(const QUrl &)> openUrl;    // empty: the desktop's URL handler
    Upload menuUpload;                            // empty: ApiService::uploadAttachmentFromPath
    Upload dropUpload;                            // empty: S3Service::uploadFile
};
AttachmentServices &attachmentServices();

FileDownloadService &attachmentFiles();
QCoro::Task<Result<FileMetadata>> uploadFromMenu(QString path, QString name, QString mime);
QCoro::Task<Result<FileMetadata>> uploadDropped(QString path, QString name, QString mime);

// Whether the attachment views fetch, show or play this URL: https, or http where the deployment
// allows it (the local backend).
bool isFetchableUrl(const QString &url);
// Hands a web address to the desktop only when it is http or https; anything else (file:, smb:,
// javascript:, …) is logged and refused.
bool openWebUrl(const QString &url);
// Opens a file this program downloaded itself with the desktop's default application.
bool openLocalFile(const QString &path);

// The folder task attachments are stored under.
inline const QString kAttachmentFolder = QStringLiteral("task_attachments");

} // namespace kv::tasks
