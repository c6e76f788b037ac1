#include "app_calendar/day_drawing.h"

#include <QPainter>

#include <algorithm>

namespace kv {

namespace {

// Rows of a translucent fill's band: the raster engine hands a fill of 96 rows or more that is not
// opaque to Qt's pool threads in pieces and waits for them, which costs more than the fill. The day
// lies on whole pixels, so the bands meet without a seam.
constexpr qreal kTranslucentBand = 64;

} // namespace

void DayDrawing::paint(QPainter &p) const
{
    const qreal w = size.width();
    const qreal h = size.height();
    if (fill.isValid() && fill.alpha() > 0) {
        const qreal rows = fill.alpha() < 255 ? kTranslucentBand : h;
        for (qreal top = 0; top < h; top += rows)
            p.fillRect(QRectF(0, top, w, std::min(rows, h - top)), fill);
    }
    if (line.isValid() && line.alpha() > 0) {
        p.fillRect(QRectF(0, 0, w, 1), line);
        p.fillRect(QRectF(0, 1, 1, h - 1), line);
    }
    for (const PaintedPatch &patch : patches)
        p.drawImage(patch.rect, patch.image);
}

} // namespace kv
