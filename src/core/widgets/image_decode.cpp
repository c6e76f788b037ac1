#include "image_decode.h"

#include <QBuffer>
#include <QImageReader>

namespace kv {

QImage decodeImage(const QByteArray &bytes, int maxWidth)
{
    QByteArray data = bytes; // shared, not copied: QBuffer wants a non-const array
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (maxWidth > 0 && size.width() > maxWidth && size.height() > 0) {
        const int height = qMax(1, qRound(double(size.height()) * maxWidth / size.width()));
        reader.setScaledSize(QSize(maxWidth, height));
    }
    return reader.read();
}

} // namespace kv
