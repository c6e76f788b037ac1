#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

// QCoro brings <coroutine> in a form moc can read.
#include <QCoro/QCoroTask>

#include <optional>

class QMimeData;

namespace kv {

// One pasted image: its bytes, lower-case extension without dot ("png") and MIME type. Views receive
// these as values in a list and hand them back to C++ as they are.
struct PastedImage
{
    Q_GADGET
    Q_PROPERTY(QByteArray bytes MEMBER bytes)
    Q_PROPERTY(QString ext MEMBER ext)
    Q_PROPERTY(QString mime MEMBER mime)

public:
    QByteArray bytes;
    QString ext;
    QString mime;
    bool operator==(const PastedImage &o) const = default;
};

struct ImageType
{
    QString ext;
    QString mime;
    bool operator==(const ImageType &o) const = default;
};

// The type of an image from its first bytes (PNG, JPEG, GIF, WebP, BMP, tested in that order), or none.
std::optional<ImageType> identifyImageType(const QByteArray &bytes);
// The same, with ("png", "image/png") when nothing matches.
ImageType imageTypeFromBytes(const QByteArray &bytes);

// Extensions of pasted files that are taken as images.
bool isPastedImageExtension(const QString &ext);
// The MIME type of an image extension; "image/png" for every extension it does not name.
QString imageMimeOfExtension(const QString &ext);

// The image files among paths (by extension), read whole; unreadable and empty files are skipped.
QList<PastedImage> imagesFromFiles(const QStringList &paths);

// The local files on a clipboard (copied from a file manager).
QStringList clipboardFilePaths(const QMimeData *data);
// Raw image bytes on a clipboard: encoded bytes of a known image type as offered, else the clipboard's
// image encoded as PNG. Empty when there is no image.
QByteArray clipboardImageBytes(const QMimeData *data);

// Images on the system clipboard: its image files when there are any, else one image from raw bytes of a
// known type, else none. Needs a QGuiApplication; without one the answer is empty.
QCoro::Task<QList<PastedImage>> readClipboardImages();

// Content an input method inserts: one image when the bytes are of a known type.
std::optional<PastedImage> pastedImageFromContent(const QByteArray &bytes);
// The MIME types accepted from input methods.
QStringList insertableImageMimeTypes();

// What a paste into a composer field does with the clipboard. The field applies it: it restores its text
// for files and images, converts HTML to rich text, or lets its own plain-text paste go ahead.
struct PasteContent
{
    enum class Kind {
        Files,     // copied files, for a composer that takes files
        Images,    // images for the composer (copied image files, or raw image bytes)
        Html,      // HTML to convert and insert at the remembered selection
        PlainText, // nothing special: the field's own paste applies
        Nothing,   // copied files without any image, in a composer that takes only images
    };
    Kind kind = Kind::PlainText;
    QStringList files;
    QList<PastedImage> images;
    QString html;
};
// `takesFiles`: the composer has a callback for files.
PasteContent classifyPaste(const QMimeData *data, bool takesFiles);

} // namespace kv
