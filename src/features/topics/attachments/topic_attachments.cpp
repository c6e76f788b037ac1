/*
 * Turns picked, dropped and pasted content into PendingAttachment values held fully in memory. The
 * two intake functions read files at once on the calling thread and collect refusals as texts in
 * the Intake. Dropped folders are only listed there; each goes through zipDroppedFolder, which
 * scans, checks, zips and reads the archive back, reporting through toasts.
 */
#include "features/topics/attachments/topic_attachments.h"

#include "features/chat/attachments/attachment_rules.h"
#include "services/files/folder_archive_service.h"
#include "utils/text/formatters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>

namespace kv::topics {

using namespace Qt::Literals::StringLiterals;

namespace {

// Reads a regular file whose size on disk is within the limit; the refusal or the skip otherwise.
enum class Read { Ok, Empty, TooLarge, Failed };
Read readWithin(const QString &path, QByteArray *out)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return Read::Failed;
    if (info.size() == 0)
        return Read::Empty;
    if (info.size() > kMaxFileBytes)
        return Read::TooLarge;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return Read::Failed;
    *out = f.read(kMaxFileBytes + 1);
    // The file may have grown since its size was checked. Asking for one byte more than the limit
    // reveals that without loading the rest.
    if (out->size() > kMaxFileBytes)
        return Read::TooLarge;
    // A read error also leaves the buffer empty and so counts as Empty; takeFile skips Empty and
    // Failed alike.
    return out->isEmpty() ? Read::Empty : Read::Ok;
}

// Trailing slashes are dropped first: "/a/b/" gives "b", while "/" alone gives an empty name.
QString lastSegment(const QString &path)
{
    QString p = path;
    while (p.endsWith(u'/') && p.size() > 1)
        p.chop(1);
    return p.mid(p.lastIndexOf(u'/') + 1);
}

void takeFile(Intake &in, const QString &path, const QString &name, const QString &ext)
{
    QByteArray bytes;
    switch (readWithin(path, &bytes)) {
    case Read::Ok:
        in.accepted.append({nextAttachmentId(), std::move(bytes), name, mimeFromExt(ext), std::nullopt});
        break;
    case Read::TooLarge: in.errors.append(tooLargeText(name)); break;
    case Read::Empty:
    case Read::Failed: break;
    }
}

} // namespace

int nextAttachmentId()
{
    // Starts at 1, so the first ids differ from the default 0 of PendingAttachment; atomic, so two
    // threads cannot draw the same number.
    static std::atomic<int> next{1};
    return next++;
}

QString mimeFromExt(const QString &ext)
{
    return attachments::mimeFromExt(ext);
}

QString tooLargeText(const QString &name)
{
    return name + u" quá lớn — tối đa 100 MB"_s;
}

Intake intakePicked(const QStringList &paths)
{
    Intake in;
    for (const QString &path : paths) {
        const QString name = QFileInfo(path).fileName();
        const qsizetype dot = name.lastIndexOf(u'.');
        // "a.tar.gz" gives "gz"; "README" gives "README" here but an empty extension in
        // intakeDropped.
        takeFile(in, path, name, dot < 0 ? name : name.mid(dot + 1));
    }
    return in;
}

Intake intakeDropped(const QStringList &paths)
{
    Intake in;
    for (const QString &path : paths) {
        // Tested before takeFile, which would skip a folder without a word because it is not a
        // regular file.
        if (QFileInfo(path).isDir()) {
            in.folders.append(path);
            continue;
        }
        const QString name = lastSegment(path);
        const qsizetype dot = name.lastIndexOf(u'.');
        takeFile(in, path, name, dot < 0 ? QString() : name.mid(dot + 1));
    }
    return in;
}

QList<PendingAttachment> fromPastedImages(const QList<PastedImage> &images)
{
    QList<PendingAttachment> out;
    for (const PastedImage &image : images)
        out.append({nextAttachmentId(), image.bytes, u"image."_s + image.ext, image.mime, std::nullopt});
    return out;
}

// The folder and toasts are taken by value because the coroutine outlives the call's arguments
// across its waits. `archives` is a plain pointer used up to deleteTemp, so it must stay valid
// until the coroutine ends, even after alive() turns false.
QCoro::Task<std::optional<PendingAttachment>> zipDroppedFolder(QString folder, FolderArchiveService *archives,
                                                               ZipToasts toasts)
{
    // cleanPath removes a trailing slash, after which fileName() would be empty and the attachment
    // would be called just ".zip".
    const QString name = QFileInfo(QDir::cleanPath(folder)).fileName();
    QCoro::Task<Result<FolderScan>> scanning = archives->scan(folder);
    const Result<FolderScan> scan = co_await std::move(scanning);
    if (!toasts.alive())
        co_return std::nullopt;
    if (!scan.ok()) {
        toasts.error(u"Nén thư mục \""_s + name + u"\" thất bại"_s);
        co_return std::nullopt;
    }
    if (scan.value().fileCount == 0) {
        toasts.error(u"Thư mục \""_s + name + u"\" không có tệp nào để gửi"_s);
        co_return std::nullopt;
    }
    if (scan.value().totalBytes > kMaxFolderBytes) {
        toasts.error(u"Thư mục \""_s + name + u"\" quá lớn ("_s + Formatters::fileSize(scan.value().totalBytes)
                     + u") — tối đa 2 GB trước khi nén"_s);
        co_return std::nullopt;
    }
    toasts.info(u"Đang nén thư mục \""_s + name + u"\"…"_s);
    QCoro::Task<Result<QString>> zipping = archives->zipFolder(folder);
    const Result<QString> zipped = co_await std::move(zipping);
    if (!zipped.ok()) {
        if (toasts.alive())
            toasts.error(u"Nén thư mục \""_s + name + u"\" thất bại"_s);
        co_return std::nullopt;
    }
    // From here a temporary archive exists, so failures only leave `result` empty instead of
    // returning, and every path reaches deleteTemp.
    const QString archive = zipped.value();
    std::optional<PendingAttachment> result;
    const qint64 size = QFileInfo(archive).size();
    // A second limit, on the packed size: a 1 GiB folder passes the scan, then is accepted if it
    // packs to 80 MiB and refused at 120 MiB.
    if (size > kMaxFileBytes) {
        if (toasts.alive())
            toasts.error(attachments::zipTooLargeText(size));
    } else {
        QFile f(archive);
        if (f.open(QIODevice::ReadOnly)) {
            result = PendingAttachment{nextAttachmentId(), f.readAll(), name + u".zip"_s, u"application/zip"_s,
                                       scan.value().fileCount};
        } else if (toasts.alive()) {
            toasts.error(u"Nén thư mục \""_s + name + u"\" thất bại"_s);
        }
    }
    // `f` has gone out of scope by now, so the archive is closed before it is removed; Windows
    // refuses to delete an open file.
    archives->deleteTemp(archive);
    if (!toasts.alive())
        co_return std::nullopt;
    co_return result;
}

} // namespace kv::topics
