#pragma once

#include "services/media/pasted_image.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace kv {

// One image of a task description in the form. A stored image has its public URL; a new one has a name
// and a mime type for the upload and either a local file (picked or dropped: only its path and size are
// kept, the bytes are streamed at upload) or the bytes of a pasted picture.
struct DescImage
{
    std::optional<QString> url;
    QString path;
    QByteArray bytes;
    QString name;
    QString mime;

    static DescImage remote(const QString &url) { return DescImage{url, {}, {}, {}, {}}; }
    bool isStored() const { return url.has_value(); }
    bool operator==(const DescImage &) const = default;
};

// What one pick, drop or paste brings: the images to append, in order, and the messages to show.
struct DescIntake
{
    QList<DescImage> images;
    QStringList errors;     // error toasts, one per refused image
    QString info;           // an info toast, or ""
};

inline constexpr qint64 kMaxDescImageBytes = 20'971'520;

// The mime type sent with an upload, by extension in any case: jpg/jpeg/jfif/jpe, gif, webp, bmp,
// heic/heif ("image/heic"), tif/tiff ("image/tiff"); "image/png" for anything else.
QString descImageMime(const QString &extension);
// The extensions taken from dropped or pasted files: png, jpg, jpeg, jfif, jpe, gif, webp, bmp, heic, heif.
bool isDescImageExtension(const QString &lowerExtension);

// Files chosen in the file dialog. Each is judged by its size on disk, never read here: empty or missing
// files are skipped, files over 20 MB refused ("<name> quá lớn — tối đa 20 MB"), the others kept by path.
// The extension is the text after the last "." (a name without one is taken whole).
DescIntake intakePickedFiles(const QStringList &paths);
// Files dropped on the description or pasted as files: only accepted image extensions; an unreadable file
// or another extension marks the drop as refused, and a drop that brings no image but was refused gives
// "Chỉ thả được ảnh vào phần mô tả". Sizes are checked as for picked files.
DescIntake intakeDroppedFiles(const QStringList &paths);
// Pasted pictures: empty ones skipped, those over 20 MB refused ("Ảnh quá lớn — tối đa 20 MB"), the others
// named "anh." + their extension.
DescIntake intakePastedImages(const QList<PastedImage> &images);

} // namespace kv
