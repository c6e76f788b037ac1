#include "services/media/compress_image.h"

#include <QBuffer>
#include <QCoro/QCoroFuture>
#include <QImage>
#include <QImageReader>
#include <QtConcurrent/QtConcurrentRun>

namespace kv {

QByteArray encodeJpg(const CompressJob &job)
{
    QByteArray input = job.bytes;
    QBuffer in(&input);
    in.open(QIODevice::ReadOnly);
    QImageReader reader(&in);
    reader.setAutoTransform(true); // the orientation stored in the metadata is applied to the pixels
    QImage image = reader.read();
    if (image.isNull())
        return {};

    if (std::max(image.width(), image.height()) > job.maxSide) {
        image = image.height() > image.width() ? image.scaledToHeight(job.maxSide, Qt::SmoothTransformation)
                                               : image.scaledToWidth(job.maxSide, Qt::SmoothTransformation);
    }
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    if (!image.save(&buf, "JPEG", job.quality))
        return {};
    return out;
}

QString withJpgExtension(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    const QString base = dot > 0 ? fileName.left(dot) : fileName;
    return base + QStringLiteral(".jpg");
}

QCoro::Task<CompressedImage> compressChatImage(QByteArray bytes, QString fileName, QString mimeType)
{
    CompressedImage unchanged{bytes, mimeType, fileName};
    if (mimeType.toLower().contains(u"gif") || fileName.toLower().endsWith(u".gif"))
        co_return unchanged;

    // The job is built before the co_await: GCC 12.2 destroys a brace-built temporary inside a
    // co_await expression twice (here: freeing the shared bytes under the caller).
    const CompressJob job{bytes};
    QFuture<QByteArray> encoded = QtConcurrent::run(&encodeJpg, job);
    const QByteArray jpeg = co_await encoded;
    if (jpeg.isEmpty() || jpeg.size() >= bytes.size())
        co_return unchanged;
    co_return CompressedImage{jpeg, QStringLiteral("image/jpeg"), withJpgExtension(fileName)};
}

} // namespace kv
