#pragma once

#include <QByteArray>

class QImage;

namespace kv {

inline constexpr int kPosterMaxWidth = 480;
inline constexpr int kPosterJpegQuality = 78;

// Shrinks a captured frame to at most 480 pixels wide (keeping its aspect ratio) and encodes it as JPEG
// at quality 78. A null image gives an empty result. Pure: runs in a worker thread.
QByteArray shrinkPoster(const QImage &frame);
// The same from encoded image bytes; bytes that do not decode give an empty result.
QByteArray shrinkPosterBytes(const QByteArray &encoded);

} // namespace kv
