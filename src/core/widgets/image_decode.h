#pragma once

#include <QByteArray>
#include <QImage>

namespace kv {

// Decodes encoded image bytes with their stored orientation applied, at most `maxWidth` pixels wide
// (keeping the aspect ratio, never enlarging; 0 keeps the full size). A null image when they do not
// decode.
QImage decodeImage(const QByteArray &bytes, int maxWidth);

} // namespace kv
