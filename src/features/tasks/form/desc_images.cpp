/*
 * Turns picked files, dropped files and pasted pictures into description images ready to append,
 * along with the messages for those refused. The three intakes share one shape: they walk their
 * input in order and skip or refuse single entries, so one bad entry does not cost the rest. Files
 * pass a size check on disk and are kept by path, while pasted pictures carry their bytes.
 */
#include "features/tasks/form/desc_images.h"

#include <QFileInfo>

namespace kv {

using namespace Qt::Literals::StringLiterals;

namespace {

QString fileNameOf(const QString &path)
{
    // Only "/" separates parts; a path without one is returned whole.
    return path.section(u'/', -1);
}

QString tooLarge(const QString &name)
{
    return name + u" quá lớn — tối đa 20 MB"_s;
}

// The size of a regular readable file, or none.
std::optional<qint64> readableSize(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable())
        return std::nullopt;
    return info.size();
}

} // namespace

QString descImageMime(const QString &extension)
{
    const QString ext = extension.toLower();
    if (ext == u"jpg" || ext == u"jpeg" || ext == u"jfif" || ext == u"jpe")
        return u"image/jpeg"_s;
    if (ext == u"gif")
        return u"image/gif"_s;
    if (ext == u"webp")
        return u"image/webp"_s;
    if (ext == u"bmp")
        return u"image/bmp"_s;
    if (ext == u"heic" || ext == u"heif")
        return u"image/heic"_s;
    if (ext == u"tif" || ext == u"tiff")
        return u"image/tiff"_s;
    return u"image/png"_s;
}

bool isDescImageExtension(const QString &ext)
{
    // The comparison is exact, so callers must lower the case first. TIFF is absent: a dropped
    // "a.tif" is refused, though a picked one gets "image/tiff".
    static const QStringList accepted = {u"png"_s,  u"jpg"_s, u"jpeg"_s, u"jfif"_s, u"jpe"_s,
                                         u"gif"_s,  u"webp"_s, u"bmp"_s, u"heic"_s, u"heif"_s};
    return accepted.contains(ext);
}

DescIntake intakePickedFiles(const QStringList &paths)
{
    DescIntake out;
    for (const QString &path : paths) {
        const QString name = fileNameOf(path);
        // A missing or unreadable file counts as size 0 and is skipped without a message, unlike
        // in a drop.
        const qint64 size = readableSize(path).value_or(0);
        if (size <= 0)
            continue;
        // The limit itself passes: 20 × 1024 × 1024 = 20,971,520 bytes is kept, one byte more is
        // refused.
        if (size > kMaxDescImageBytes) {
            out.errors << tooLarge(name);
            continue;
        }
        // The extension only selects the mime type here and refuses nothing: "a.b.JPG" gives
        // "JPG", then "image/jpeg".
        const QString ext = name.contains(u'.') ? name.section(u'.', -1) : name;
        out.images << DescImage{std::nullopt, path, {}, name, descImageMime(ext)};
    }
    return out;
}

DescIntake intakeDroppedFiles(const QStringList &paths)
{
    DescIntake out;
    bool refused = false;
    for (const QString &path : paths) {
        const QString name = fileNameOf(path);
        const QString ext = name.contains(u'.') ? name.section(u'.', -1).toLower() : QString();
        if (!isDescImageExtension(ext)) {
            refused = true;
            continue;
        }
        const std::optional<qint64> size = readableSize(path);
        if (!size) {
            refused = true;
            continue;
        }
        // An empty image file does not mark the drop as refused, so dropping only empty images
        // shows nothing.
        if (*size == 0)
            continue;
        if (*size > kMaxDescImageBytes) {
            out.errors << tooLarge(name);
            continue;
        }
        out.images << DescImage{std::nullopt, path, {}, name, descImageMime(ext)};
    }
    // One accepted image is enough to keep this message away, even when other files of the drop
    // were refused.
    if (out.images.isEmpty() && refused)
        out.info = u"Chỉ thả được ảnh vào phần mô tả"_s;
    return out;
}

DescIntake intakePastedImages(const QList<PastedImage> &images)
{
    DescIntake out;
    for (const PastedImage &image : images) {
        if (image.bytes.isEmpty())
            continue;
        if (image.bytes.size() > kMaxDescImageBytes) {
            out.errors << u"Ảnh quá lớn — tối đa 20 MB"_s;
            continue;
        }
        out.images << DescImage{std::nullopt, {}, image.bytes, u"anh."_s + image.ext, image.mime};
    }
    return out;
}

} // namespace kv
