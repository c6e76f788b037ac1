#include "services/media/pasted_image.h"

#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QUrl>

namespace kv {

namespace {

bool startsWith(const QByteArray &bytes, const char *magic, qsizetype offset = 0)
{
    return bytes.mid(offset).startsWith(magic);
}

} // namespace

std::optional<ImageType> identifyImageType(const QByteArray &b)
{
    if (b.size() >= 8 && startsWith(b, "\x89PNG"))
        return ImageType{QStringLiteral("png"), QStringLiteral("image/png")};
    if (b.size() >= 3 && startsWith(b, "\xFF\xD8\xFF"))
        return ImageType{QStringLiteral("jpg"), QStringLiteral("image/jpeg")};
    if (b.size() >= 6 && startsWith(b, "GIF"))
        return ImageType{QStringLiteral("gif"), QStringLiteral("image/gif")};
    if (b.size() >= 12 && startsWith(b, "RIFF") && startsWith(b, "WEBP", 8))
        return ImageType{QStringLiteral("webp"), QStringLiteral("image/webp")};
    if (b.size() >= 2 && startsWith(b, "BM"))
        return ImageType{QStringLiteral("bmp"), QStringLiteral("image/bmp")};
    return std::nullopt;
}

ImageType imageTypeFromBytes(const QByteArray &bytes)
{
    return identifyImageType(bytes).value_or(ImageType{QStringLiteral("png"), QStringLiteral("image/png")});
}

bool isPastedImageExtension(const QString &ext)
{
    static const QStringList accepted = {
        QStringLiteral("png"), QStringLiteral("jpg"),  QStringLiteral("jpeg"), QStringLiteral("jfif"),
        QStringLiteral("jpe"), QStringLiteral("gif"),  QStringLiteral("webp"), QStringLiteral("bmp"),
        QStringLiteral("wbmp"), QStringLiteral("tiff"), QStringLiteral("tif"), QStringLiteral("heic"),
        QStringLiteral("avif"),
    };
    return accepted.contains(ext);
}

QString imageMimeOfExtension(const QString &ext)
{
    if (ext == u"jpg" || ext == u"jpeg" || ext == u"jfif" || ext == u"jpe")
        return QStringLiteral("image/jpeg");
    if (ext == u"gif")
        return QStringLiteral("image/gif");
    if (ext == u"webp")
        return QStringLiteral("image/webp");
    if (ext == u"bmp")
        return QStringLiteral("image/bmp");
    if (ext == u"wbmp")
        return QStringLiteral("image/vnd.wap.wbmp");
    return QStringLiteral("image/png");
}

QList<PastedImage> imagesFromFiles(const QStringList &paths)
{
    QList<PastedImage> out;
    for (const QString &path : paths) {
        const qsizetype dot = path.lastIndexOf(u'.');
        const QString ext = (dot < 0 ? path : path.mid(dot + 1)).toLower();
        if (!isPastedImageExtension(ext))
            continue;
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = f.readAll();
        if (bytes.isEmpty())
            continue;
        out.append(PastedImage{bytes, ext, imageMimeOfExtension(ext)});
    }
    return out;
}

QStringList clipboardFilePaths(const QMimeData *data)
{
    QStringList paths;
    if (!data || !data->hasUrls())
        return paths;
    for (const QUrl &url : data->urls()) {
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    }
    return paths;
}

QByteArray clipboardImageBytes(const QMimeData *data)
{
    if (!data)
        return {};
    for (const QString &mime : insertableImageMimeTypes()) {
        if (!data->hasFormat(mime))
            continue;
        const QByteArray bytes = data->data(mime);
        if (identifyImageType(bytes))
            return bytes;
    }
    if (!data->hasImage())
        return {};
    const QImage image = qvariant_cast<QImage>(data->imageData());
    if (image.isNull())
        return {};
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    image.save(&buf, "PNG");
    return png;
}

namespace {

const QMimeData *systemClipboard()
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return nullptr;
    return QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
}

} // namespace

QCoro::Task<QList<PastedImage>> readClipboardImages()
{
    const QMimeData *data = systemClipboard();
    const QStringList files = clipboardFilePaths(data);
    if (!files.isEmpty()) {
        QList<PastedImage> images = imagesFromFiles(files);
        if (!images.isEmpty())
            co_return images;
    }
    if (auto image = pastedImageFromContent(clipboardImageBytes(data)))
        co_return QList<PastedImage>{*image};
    co_return QList<PastedImage>();
}

std::optional<PastedImage> pastedImageFromContent(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return std::nullopt;
    const std::optional<ImageType> type = identifyImageType(bytes);
    if (!type)
        return std::nullopt;
    return PastedImage{bytes, type->ext, type->mime};
}

QStringList insertableImageMimeTypes()
{
    return {QStringLiteral("image/png"), QStringLiteral("image/jpeg"), QStringLiteral("image/gif"),
            QStringLiteral("image/webp"), QStringLiteral("image/bmp")};
}

PasteContent classifyPaste(const QMimeData *data, bool takesFiles)
{
    PasteContent out;
    if (!data)
        return out;
    const QString html = data->hasHtml() ? data->html() : QString();

    const QStringList files = clipboardFilePaths(data);
    if (!files.isEmpty()) {
        if (takesFiles) {
            out.kind = PasteContent::Kind::Files;
            out.files = files;
            return out;
        }
        out.images = imagesFromFiles(files);
        out.kind = out.images.isEmpty() ? PasteContent::Kind::Nothing : PasteContent::Kind::Images;
        return out;
    }
    if (auto image = pastedImageFromContent(clipboardImageBytes(data))) {
        out.kind = PasteContent::Kind::Images;
        out.images = {*image};
        return out;
    }
    if (!html.isEmpty()) {
        out.kind = PasteContent::Kind::Html;
        out.html = html;
    }
    return out;
}

} // namespace kv
