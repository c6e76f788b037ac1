/*
 * Builds the outline of a speech bubble and paints it as an item's background. The body and the
 * pointer's triangle are made as separate paths and united, so fill and stroke use one shape. Each
 * change of the geometry or the colours ends in shapeChanged, which schedules a repaint.
 */
#include "speech_bubble_item.h"

#include <QPainter>

#include <algorithm>

namespace kv {

QPainterPath speechBubblePath(const QRectF &rect, const SpeechBubbleGeometry &g)
{
    const QRectF body = g.pointsDown ? rect.adjusted(0, 0, 0, -g.arrowHeight) : rect.adjusted(0, g.arrowHeight, 0, 0);
    const qreal r = g.radius;
    const qreal side = g.sideRadius;
    const qreal tl = g.pointsDown ? r : side;
    const qreal bl = g.pointsDown ? side : r;
    QPainterPath path;
    path.moveTo(body.left() + tl, body.top());
    path.lineTo(body.right() - r, body.top());
    // Qt measures arc angles counter-clockwise from three o'clock, so the -90 sweeps trace the
    // body clockwise, corner by corner.
    path.arcTo(QRectF(body.right() - 2 * r, body.top(), 2 * r, 2 * r), 90, -90);
    path.lineTo(body.right(), body.bottom() - r);
    path.arcTo(QRectF(body.right() - 2 * r, body.bottom() - 2 * r, 2 * r, 2 * r), 0, -90);
    path.lineTo(body.left() + bl, body.bottom());
    path.arcTo(QRectF(body.left(), body.bottom() - 2 * bl, 2 * bl, 2 * bl), 270, -90);
    path.lineTo(body.left(), body.top() + tl);
    path.arcTo(QRectF(body.left(), body.top(), 2 * tl, 2 * tl), 180, -90);
    path.closeSubpath();

    const qreal h = g.arrowWidth / 2;
    const qreal lo = rect.left() + side + h;
    const qreal hi = rect.right() - r - h;
    // With the default geometry and a rect 240 wide from 0, lo is 16 and hi is 212, so an arrowX
    // of 230 puts the tip at 212. The max keeps the bounds in the order std::clamp requires when
    // the rect is too narrow; the tip then sits at lo.
    const qreal tip = std::clamp(rect.left() + g.arrowX, lo, std::max(lo, hi));
    QPainterPath arrow;
    const qreal edge = g.pointsDown ? body.bottom() : body.top();
    const qreal apex = g.pointsDown ? rect.bottom() : rect.top();
    arrow.moveTo(tip - h, edge);
    arrow.lineTo(tip, apex);
    arrow.lineTo(tip + h, edge);
    arrow.closeSubpath();
    return path.united(arrow);
}

SpeechBubbleItem::SpeechBubbleItem(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    connect(this, &SpeechBubbleItem::shapeChanged, this, [this] { update(); });
}

void SpeechBubbleItem::setArrowX(qreal x)
{
    if (qFuzzyCompare(m_g.arrowX, x))
        return;
    m_g.arrowX = x;
    Q_EMIT shapeChanged();
}

void SpeechBubbleItem::setPointsDown(bool down)
{
    if (m_g.pointsDown == down)
        return;
    m_g.pointsDown = down;
    Q_EMIT shapeChanged();
}

void SpeechBubbleItem::paint(QPainter *painter)
{
    painter->setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the 1 px pen, which is centred on the path, inside the item's
    // bounds.
    const QPainterPath path = speechBubblePath(QRectF(0.5, 0.5, width() - 1, height() - 1), m_g);
    painter->fillPath(path, m_fill);
    if (m_stroke.isValid() && m_stroke.alpha() > 0)
        painter->strokePath(path, QPen(m_stroke, 1));
}

} // namespace kv
