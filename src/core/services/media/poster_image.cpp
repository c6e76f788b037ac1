#include "services/media/poster_image.h"

#include <QBuffer>
#include <QImage>

namespace kv {

QByteArray shrinkPoster(const QImage &frame)
{
    if (frame.isNull())
        return {};
    QImage img = frame.width() > kPosterMaxWidth
                     ? frame.scaledToWidth(kPosterMaxWidth, Qt::SmoothTransformation)
                     : frame;
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    if (!img.save(&buf, "JPEG", kPosterJpegQuality))
        return {};
    return out;
}

QByteArray shrinkPosterBytes(const QByteArray &encoded)
{
    return shrinkPoster(QImage::fromData(encoded));
}

} // namespace kv
