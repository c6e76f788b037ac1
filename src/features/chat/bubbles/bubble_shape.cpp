#include "bubble_shape.h"

#include <QPainter>
#include <QQuickWindow>

#include <algorithm>
#include <cmath>

namespace kv {

using namespace Qt::Literals::StringLiterals;

namespace {

// A rounded rectangle as a rectangle item draws it: the radius at most half the shorter side, the
// border inside the rectangle.
void roundedRect(QPainter &p, QRectF rect, qreal radius, const QColor &fill, qreal borderWidth = 0,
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
        p.setPen(QPen(border, borderWidth));
    } else {
        p.setPen(Qt::NoPen);
    }
    p.setBrush(fill.alpha() > 0 ? QBrush(fill) : QBrush(Qt::NoBrush));
    p.drawRoundedRect(rect, radius, radius);
}

} // namespace

BubbleShape::BubbleShape(QQuickItem *parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents);
}

void BubbleShape::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        changed();
}

void BubbleShape::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemSceneChange || change == ItemDevicePixelRatioHasChanged)
        changed();
}

// One rounded shape: a nine-patch of a small picture with its corners (the large ones, and the run's
// small ones laid over them where `runCorners` says), or, no larger than that picture would be, a
// picture of its own size. With `shadowBelow` > 0 the picture holds the shape's shadow that many
// pixels under it too: the shape must be opaque, as it hides the rest of the shadow.
void BubbleShape::placeShape(const QRectF &rect, qreal radius, int runCorners, const QColor &fill, qreal borderWidth,
                             const QColor &border, int shadowBelow)
{
    const QRect whole = rect.toAlignedRect();
    if (whole.isEmpty() || (fill.alpha() == 0 && (borderWidth <= 0 || border.alpha() == 0)))
        return;
    const int inset = int(std::ceil(std::min<qreal>({radius, whole.width() / 2.0, whole.height() / 2.0})));
    const bool stretched = whole.width() > 2 * inset + 2 && whole.height() > 2 * inset + 2;
    const QSize shape = stretched ? QSize(2 * inset + 2, 2 * inset + 2) : whole.size();
    const QSize size = shape + QSize(0, shadowBelow);
    const QString key = u"bubble:%1:%2:%3:%4:%5:%6:%7:%8x%9:%10"_s.arg(radius).arg(m_runRadius).arg(runCorners)
                            .arg(fill.name(QColor::HexArgb)).arg(borderWidth).arg(border.name(QColor::HexArgb))
                            .arg(inset).arg(size.width()).arg(size.height())
                            .arg(shadowBelow > 0 ? m_shadowColor.name(QColor::HexArgb) : QString());
    const qreal dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const QImage image = sharedPaintedImage(key, size, dpr, [&](QPainter &p) {
        const qreal w = shape.width(), h = shape.height();
        if (shadowBelow > 0)
            roundedRect(p, QRectF(0, shadowBelow, w, h), radius, m_shadowColor);
        roundedRect(p, QRectF(0, 0, w, h), radius, fill, borderWidth, border);
        const qreal side = std::min<qreal>(radius, std::min(w, h) / 2);
        const struct { int corner; qreal x; qreal y; } corners[] = {
            {TopLeft, 0, 0}, {TopRight, w - side, 0}, {BottomRight, w - side, h - side}, {BottomLeft, 0, h - side}};
        for (const auto &c : corners)
            if (runCorners & c.corner)
                roundedRect(p, QRectF(c.x, c.y, side, side), m_runRadius, fill);
    });
    m_patches.push_back({QRectF(whole.adjusted(0, 0, 0, shadowBelow)), image, stretched ? qreal(inset) : 0,
                         stretched ? qreal(shadowBelow) : 0});
}

void BubbleShape::updatePolish()
{
    m_patches.clear();
    m_nodesStale = true;
    update();
    const QRectF box(0, 0, width(), height() - m_shadowOffset);
    if (box.width() <= 0 || box.height() <= 0)
        return;
    // An opaque box and its shadow are one picture: what the box covers of the shadow is never drawn.
    const int shadow = int(m_shadowOffset);
    if (m_color.alpha() == 255 && shadow == m_shadowOffset && m_shadowColor.alpha() > 0 && shadow > 0) {
        placeShape(box, m_radius, m_runCorners, m_color, m_borderWidth, m_borderColor, shadow);
    } else {
        if (m_shadowOffset > 0)
            placeShape(box.translated(0, m_shadowOffset), m_radius, 0, m_shadowColor, 0, Qt::transparent);
        placeShape(box, m_radius, m_runCorners, m_color, m_borderWidth, m_borderColor);
    }
    if (!m_bar.isEmpty())
        placeShape(m_bar, std::min(m_bar.width(), m_bar.height()) / 2, 0, m_barColor, 0, Qt::transparent);
}

QSGNode *BubbleShape::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    if (old && !m_nodesStale)
        return old;
    m_nodesStale = false;
    if (m_patches.empty() || !window()) {
        delete old;
        return nullptr;
    }
    // A reused row keeps its nodes, each given its new picture.
    auto *root = old ? static_cast<PaintedPatchNodes *>(old) : new PaintedPatchNodes;
    root->sync(window(), m_patches);
    return root;
}

} // namespace kv
