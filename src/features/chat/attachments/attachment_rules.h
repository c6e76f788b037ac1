#pragma once

#include <QByteArray>
#include <QStringList>
#include <QString>

#include <optional>
#include <utility>

namespace kv {

// The fixed rules of attachments: sizes, the extension → MIME table, the file icons, the reply rule
// for messages sent in pieces, upload names and the user-facing texts they produce.
namespace attachments {

// The largest file sent as one message: 100 MiB.
inline constexpr qint64 kMaxFileBytes = qint64(100) * 1024 * 1024;
// The largest folder zipped for sending: 2 GiB before compression.
inline constexpr qint64 kMaxFolderBytes = qint64(2) * 1024 * 1024 * 1024;
// Images of a batch compressed and uploaded at once.
inline constexpr int kImageWorkers = 3;

// The icon of an attachment by its MIME type.
enum class FileIcon { Photo, Video, Audio, Document, DocumentText, Table, Archive, Paperclip };

// The MIME type of an extension (the text after the name's last dot, or a dotless name whole), in any
// case; "application/octet-stream" for anything not listed.
QString mimeFromExt(const QString &ext);
// The MIME type of a file name by its extension.
QString mimeOfName(const QString &fileName);
// The extension looked up for a name: after the last dot, or the whole name without one.
QString extensionOf(const QString &fileName);
FileIcon fileIcon(const QString &mime);
// The shared icon set's name for an attachment icon.
QString fileIconName(FileIcon icon);

// Piece 0 carries the reply; later pieces only in a threaded group.
std::optional<QString> replyForPiece(const std::optional<QString> &replyId, int piece, bool threaded);

// The MIME type of a local image: its own when it is an image type, else by extension (jpeg otherwise).
QString imageMime(const QString &fileName, const QString &ownMime = {});
// Width and height from the encoded header without decoding the pixels; none when unreadable.
std::optional<std::pair<int, int>> imageDimensions(const QByteArray &bytes);
// "pasted_<epochMs>_<index>.<ext>"
QString pastedImageName(qint64 epochMs, int index, const QString &ext);

// "<name>: quá lớn (tối đa 100 MB)"
QString tooLargeText(const QString &name);
// One refused name, or "Bỏ qua <n> tệp quá lớn (tối đa 100 MB)" for several.
QString refusedFilesText(const QStringList &names);
// "Có <n> ảnh gửi không thành công", or "Gửi ảnh thất bại" when every image failed; empty for none.
// A caption sent as a message of its own and lost is named apart: the images may have gone out.
QString imageFailureText(int failed, int given, bool captionLost = false);

// What the upload banner says.
struct BannerState
{
    bool zipping = false;
    QString zipName;
    bool images = true;
    int uploadTotal = 0;
    int uploadDone = 0;
    int fileBatchTotal = 0;
    int fileBatchIndex = 0;
};
QString bannerText(const BannerState &s);
// "Nén xong vẫn <size> — vượt giới hạn 100 MB"
QString zipTooLargeText(qint64 zipBytes);

} // namespace attachments
} // namespace kv
