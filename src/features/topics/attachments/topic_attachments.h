#pragma once

#include "services/media/pasted_image.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace kv {

class FolderArchiveService;

namespace topics {

// The largest picked or dropped file, and the largest zipped folder: 100 MiB.
inline constexpr qint64 kMaxFileBytes = qint64(100) * 1024 * 1024;
// The largest folder content before zipping: 2 GiB.
inline constexpr qint64 kMaxFolderBytes = qint64(2) * 1024 * 1024 * 1024;

// One file waiting in the thread composer. `id` tells attachments apart while sends run.
struct PendingAttachment
{
    int id = 0;
    QByteArray bytes;
    QString name;
    QString mimeType;
    std::optional<qint64> folderFileCount;

    bool isImage() const { return mimeType.startsWith(QStringLiteral("image/")); }
};

// A fresh attachment id, unique in the process.
int nextAttachmentId();

// The MIME type of an extension, in any letter case; "application/octet-stream" when unknown.
QString mimeFromExt(const QString &ext);

// What a pick or a drop gives: the accepted files (read only after their size on disk passed), the
// folders still to zip, and the error toasts of refused files. Empty files are skipped silently.
struct Intake
{
    QList<PendingAttachment> accepted;
    QStringList folders;
    QStringList errors;
};
// Picked files: the extension is the text after the last "." or the whole name without one.
Intake intakePicked(const QStringList &paths);
// Dropped items: folders are set aside for zipping; the extension is empty for a name without ".".
Intake intakeDropped(const QStringList &paths);

// Pasted images: "image." + extension, with their MIME type.
QList<PendingAttachment> fromPastedImages(const QList<PastedImage> &images);

// "<name> quá lớn — tối đa 100 MB"
QString tooLargeText(const QString &name);

// Zips a dropped folder into an attachment "<folder>.zip". Toasts go through `info` and `error`;
// `alive` is asked after each wait and ends the work quietly once it answers false. The temporary
// archive is always removed.
struct ZipToasts
{
    std::function<void(const QString &)> info;
    std::function<void(const QString &)> error;
    std::function<bool()> alive;
};
QCoro::Task<std::optional<PendingAttachment>> zipDroppedFolder(QString folder, FolderArchiveService *archives,
                                                               ZipToasts toasts);

} // namespace topics
} // namespace kv
