/*
 * Turns names, MIME types, counts and image headers into the types, icons and user-facing texts
 * that sending attachments needs. The functions depend on their arguments and one constant table,
 * so they can be called in any order. A file name passes through extensionOf and mimeFromExt to a
 * MIME type, which fileIcon and fileIconName turn into an icon name.
 */
#include "features/chat/attachments/attachment_rules.h"

#include "utils/mime_types.h"
#include "utils/text/formatters.h"

#include <QBuffer>
#include <QHash>
#include <QImageReader>

namespace kv::attachments {

using namespace Qt::Literals::StringLiterals;

namespace {

// The types chat knows beyond the shared upload table: presentations, HTML pages and more archives.
const QHash<QString, QString> &chatOnlyTypes()
{
    // Built on the first call and then shared. Keys must be lower case, because mimeFromExt lowers
    // the extension before the lookup.
    static const QHash<QString, QString> table = {
        {u"ppt"_s, u"application/vnd.ms-powerpoint"_s},
        {u"pptx"_s, u"application/vnd.openxmlformats-officedocument.presentationml.presentation"_s},
        {u"html"_s, u"text/html"_s},
        {u"htm"_s, u"text/html"_s},
        {u"rar"_s, u"application/x-rar-compressed"_s},
        {u"7z"_s, u"application/x-7z-compressed"_s},
    };
    return table;
}

} // namespace

// The chat table is asked first, so its entry wins over one for the same extension in the shared
// table.
QString mimeFromExt(const QString &ext)
{
    const QString lower = ext.toLower();
    if (const auto it = chatOnlyTypes().constFind(lower); it != chatOnlyTypes().constEnd())
        return *it;
    return mimeFromExtension(lower);
}

// "a.tar.gz" gives "gz", "name." gives an empty string, and a file called just "rar" gives "rar"
// and so gets the archive type.
QString extensionOf(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    return dot < 0 ? fileName : fileName.mid(dot + 1);
}

QString mimeOfName(const QString &fileName)
{
    return mimeFromExt(extensionOf(fileName));
}

// The first match wins, so the order of the tests is part of the rule. A type that matches none,
// such as "application/octet-stream", gets the paperclip.
FileIcon fileIcon(const QString &mime)
{
    if (mime.startsWith(u"image/"))
        return FileIcon::Photo;
    if (mime.startsWith(u"video/"))
        return FileIcon::Video;
    if (mime.startsWith(u"audio/"))
        return FileIcon::Audio;
    if (mime.contains(u"pdf"))
        return FileIcon::Document;
    if (mime.contains(u"word") || mime.contains(u"document"))
        return FileIcon::DocumentText;
    if (mime.contains(u"sheet") || mime.contains(u"excel"))
        return FileIcon::Table;
    if (mime.contains(u"zip") || mime.contains(u"rar") || mime.contains(u"compressed"))
        return FileIcon::Archive;
    return FileIcon::Paperclip;
}

QString fileIconName(FileIcon icon)
{
    // Without a default case, a compiler that checks switches can point out a new icon that has no
    // name yet.
    switch (icon) {
    case FileIcon::Photo: return u"image"_s;
    case FileIcon::Video: return u"play-circle"_s;
    case FileIcon::Audio: return u"music-note"_s;
    case FileIcon::Document: return u"file-outline"_s;
    case FileIcon::DocumentText: return u"file-document"_s;
    case FileIcon::Table: return u"table"_s;
    case FileIcon::Archive: return u"archive"_s;
    case FileIcon::Paperclip: break;
    }
    return u"paperclip"_s;
}

// For three pieces outside a thread, piece 0 gets the reply id and pieces 1 and 2 get none.
std::optional<QString> replyForPiece(const std::optional<QString> &replyId, int piece, bool threaded)
{
    if (piece == 0 || threaded)
        return replyId;
    return std::nullopt;
}

QString imageMime(const QString &fileName, const QString &ownMime)
{
    if (ownMime.startsWith(u"image/"))
        return ownMime;
    const qsizetype dot = fileName.lastIndexOf(u'.');
    // Unlike extensionOf, a name without a dot has no extension here, so a file called "png" falls
    // through to jpeg.
    const QString ext = dot < 0 ? QString() : fileName.mid(dot + 1).toLower();
    if (ext == u"png")
        return u"image/png"_s;
    if (ext == u"gif")
        return u"image/gif"_s;
    if (ext == u"webp")
        return u"image/webp"_s;
    if (ext == u"heic" || ext == u"heif")
        return u"image/heic"_s;
    if (ext == u"bmp")
        return u"image/bmp"_s;
    return u"image/jpeg"_s;
}

// The header's sides are those stored, before any orientation is applied. The bit test below
// matches each transformation that includes a quarter turn, 270 degrees and the mirrored ones too:
// 4032 x 3024 then becomes 3024 x 4032.
std::optional<std::pair<int, int>> imageDimensions(const QByteArray &bytes)
{
    QByteArray copy = bytes; // shares the data; QBuffer needs a non-const array
    QBuffer buffer(&copy);
    if (!buffer.open(QIODevice::ReadOnly))
        return std::nullopt;
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    QSize size = reader.size();
    if (!size.isValid())
        return std::nullopt;
    // A rotated orientation tag swaps the sides the viewer shows.
    if (reader.transformation() & QImageIOHandler::TransformationRotate90)
        size.transpose();
    return std::make_pair(size.width(), size.height());
}

// The index keeps images apart that share one timestamp.
QString pastedImageName(qint64 epochMs, int index, const QString &ext)
{
    return u"pasted_%1_%2.%3"_s.arg(epochMs).arg(index).arg(ext);
}

QString tooLargeText(const QString &name)
{
    return name + u": quá lớn (tối đa 100 MB)"_s;
}

// The empty result for no names is what leaves PickIntake's toast empty.
QString refusedFilesText(const QStringList &names)
{
    if (names.isEmpty())
        return {};
    if (names.size() == 1)
        return tooLargeText(names.first());
    return u"Bỏ qua %1 tệp quá lớn (tối đa 100 MB)"_s.arg(names.size());
}

// With 2 of 5 failed the text counts 2; with 5 of 5 it reports total failure. A lost caption is
// added to either, or reported alone when no image failed.
QString imageFailureText(int failed, int given, bool captionLost)
{
    if (failed <= 0)
        return captionLost ? u"Đã gửi ảnh nhưng không gửi được chú thích"_s : QString();
    const QString images = failed >= given ? u"Gửi ảnh thất bại"_s : u"Có %1 ảnh gửi không thành công"_s.arg(failed);
    return captionLost ? images + u"; chú thích cũng không gửi được"_s : images;
}

// Zipping hides both upload texts, and images come before files. A total of 0 or 1 shows no
// counter.
QString bannerText(const BannerState &s)
{
    if (s.zipping)
        return u"Đang nén thư mục \"%1\"…"_s.arg(s.zipName);
    if (s.images) {
        if (s.uploadTotal <= 1)
            return u"Đang gửi ảnh…"_s;
        return u"Đang gửi ảnh (%1/%2)…"_s.arg(s.uploadDone).arg(s.uploadTotal);
    }
    if (s.fileBatchTotal <= 1)
        return u"Đang gửi file…"_s;
    // The index starts at 0, so the first of three files shows 1/3, whereas uploadDone above is
    // shown as it is.
    return u"Đang gửi file (%1/%2)…"_s.arg(s.fileBatchIndex + 1).arg(s.fileBatchTotal);
}

// Takes the size of the finished archive, not that of the folder.
QString zipTooLargeText(qint64 zipBytes)
{
    return u"Nén xong vẫn %1 — vượt giới hạn 100 MB"_s.arg(Formatters::fileSize(zipBytes));
}

} // namespace kv::attachments
