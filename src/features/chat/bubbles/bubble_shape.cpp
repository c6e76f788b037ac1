#include "bubble_shape.h"

#include <QPainter>

#include <algorithm>

namespace kv {

BubbleShape::BubbleShape(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

namespace {

// A rounded rectangle as a rectangle item draws it: the radius at most half the shorter side, the
// border inside the rectangle.
void roundedRect(QPainter *painter, QRectF rect, qreal radius, const QColor &fill, qreal borderWidth = 0,
                 const QColor &border = Qt::transparent)
{
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    const bool bordered = borderWidth > 0 && border.alpha() > 0;
    if (fill.alpha() == 0 && !bordered)
        return;
    radius = std::clamp<qreal>(radius, 0, std::min(rect.width(), rect.height()) / 2);
    if (bordered) {
        const qreal half = borderWidth / 2;
        rect.adjust(half, half, -half, -half);
        radius = std::max<qreal>(0, radius - half);
        painter->setPen(QPen(border, borderWidth));
    } else {
        painter->setPen(Qt::NoPen);
    }
    painter->setBrush(fill.alpha() > 0 ? QBrush(fill) : QBrush(Qt::NoBrush));
    painter->drawRoundedRect(rect, radius, radius);
}

} // namespace

void BubbleShape::paint(QPainter *painter)
{
    const qreal w = width();
    const qreal h = height() - m_shadowOffset;
    if (w <= 0 || h <= 0)
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    if (m_shadowOffset > 0)
        roundedRect(painter, QRectF(0, m_shadowOffset, w, h), m_radius, m_shadowColor);
    roundedRect(painter, QRectF(0, 0, w, h), m_radius, m_color, m_borderWidth, m_borderColor);
    const qreal side = m_radius;
    const struct { Corner corner; qreal x; qreal y; } corners[] = {
        {TopLeft, 0, 0}, {TopRight, w - side, 0}, {BottomRight, w - side, h - side}, {BottomLeft, 0, h - side}};
    for (const auto &c : corners)
        if (m_runCorners & c.corner)
            roundedRect(painter, QRectF(c.x, c.y, side, side), m_runRadius, m_color);
    if (!m_bar.isEmpty())
        roundedRect(painter, m_bar, std::min(m_bar.width(), m_bar.height()) / 2, m_barColor);
}

} // namespace kv
