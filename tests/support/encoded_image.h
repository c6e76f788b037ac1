#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>

namespace kv::test {

// The bytes of a plain w × h picture in the given format, as a file or an upload holds them.
inline QByteArray encodedImage(int w, int h, const char *format = "PNG", QColor fill = Qt::red)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(fill);
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return out;
}

} // namespace kv::test
