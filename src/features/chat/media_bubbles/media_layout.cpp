/*
 * Computes the geometry of pictures in chat bubbles, along with their decode width, item ids and
 * loadable addresses. The functions keep no state. `gridShown` limits a count to the 0–5 range
 * that `gridCells` and `gridHeight` handle, and both of these must agree on the layout for each
 * count.
 */
#include "features/chat/media_bubbles/media_layout.h"

#include "utils/file_type.h"

#include <algorithm>
#include <cmath>

namespace kv::media_bubbles {

double maxWidth(double windowWidth, bool grid)
{
    // A 400 wide window gives 320 for a grid and 296 otherwise; at 899 the upper limits 360 and
    // 330 apply.
    if (windowWidth >= 900)
        return grid ? 400 : 360;
    return grid ? std::clamp(windowWidth * 0.8, 220.0, 360.0) : std::clamp(windowWidth * 0.74, 220.0, 330.0);
}

int decodeWidth(double logicalWidth, double devicePixelRatio)
{
    const double w = logicalWidth * devicePixelRatio;
    if (!(w >= 1)) // also NaN
        return 1;
    // Capping before rounding keeps the value within int: 360 at ratio 2 gives 720, at ratio 4 it
    // gives 1080.
    return int(std::lround(std::min(w, 1080.0)));
}

QSizeF singleImageSize(double maxWidth, std::optional<qint64> width, std::optional<qint64> height)
{
    if (!width || !height || *width < 1 || *height < 1)
        return {maxWidth, 0};
    const double ratio = double(*width) / double(*height);
    const double h = maxWidth / ratio;
    const double cap = 1.4 * maxWidth;
    // For M = 360, a 1000 × 2000 picture would be 720 high; the cap is 504, so the box becomes 252
    // × 504 and keeps the aspect.
    if (h > cap)
        return {cap * ratio, cap};
    return {maxWidth, h};
}

int gridShown(int count)
{
    return std::clamp(count, 0, 5);
}

int gridOverflow(int count)
{
    return count > 5 ? count - 5 : 0;
}

double gridHeight(int shown, double g)
{
    switch (shown) {
    case 1:
        return g;
    case 2:
        return g / 1.5;
    case 3:
        return g / 1.2;
    case 4:
        return g / 0.9;
    case 5:
        // The top picture, then two rows of g / 2, each preceded by a 2 px gap: 629 for g = 400.
        // It must equal the bottom edge of the last row in `gridCells`.
        return 0.5625 * g + g / 2 + 2 + g / 2 + 2;
    default:
        return 0;
    }
}

QList<QRectF> gridCells(int shown, double g)
{
    const double gap = 2;
    const double half = (g - gap) / 2;
    const double h = gridHeight(shown, g);
    switch (shown) {
    case 1:
        return {QRectF(0, 0, g, h)};
    case 2:
        return {QRectF(0, 0, half, h), QRectF(half + gap, 0, half, h)};
    case 3: {
        // One tall cell on the left, two stacked on the right: for g = 360, h is 300 and each
        // right cell is 179 × 149.
        const double rowH = (h - gap) / 2;
        return {QRectF(0, 0, half, h), QRectF(half + gap, 0, half, rowH), QRectF(half + gap, rowH + gap, half, rowH)};
    }
    case 4: {
        const double rowH = (h - gap) / 2;
        return {QRectF(0, 0, half, rowH), QRectF(half + gap, 0, half, rowH), QRectF(0, rowH + gap, half, rowH),
                QRectF(half + gap, rowH + gap, half, rowH)};
    }
    case 5: {
        const double top = 0.5625 * g;
        const double rowH = g / 2;
        const double y1 = top + gap;
        const double y2 = y1 + rowH + gap;
        return {QRectF(0, 0, g, top), QRectF(0, y1, half, rowH), QRectF(half + gap, y1, half, rowH),
                QRectF(0, y2, half, rowH), QRectF(half + gap, y2, half, rowH)};
    }
    default:
        return {};
    }
}

QString gridItemId(const QString &messageId, int index, int count)
{
    if (count <= 0)
        return {};
    // Index 7 of 3 pictures ends in "_img2".
    return messageId + QStringLiteral("_img") + QString::number(std::clamp(index, 0, count - 1));
}

QUrl loadableUrl(const QString &url)
{
    const QUrl u(url.trimmed(), QUrl::StrictMode);
    const QString scheme = u.scheme().toLower();
    if (!u.isValid() || u.host().isEmpty() || (scheme != u"http" && scheme != u"https"))
        return {};
    return u;
}

bool fileIsVideo(const Message &m)
{
    const std::optional<FileMetadata> f = m.file();
    return f && isVideoFile(f->fileName(), f->mimeType());
}

} // namespace kv::media_bubbles
