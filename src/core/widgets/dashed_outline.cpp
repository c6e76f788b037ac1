#include "widgets/dashed_outline.h"

#include "widgets/drawing_node.h"

#include <QPainter>
#include <QPen>

#include <algorithm>

namespace kv {

DashedOutline::DashedOutline(QQuickItem *parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents);
    connect(this, &DashedOutline::outlineChanged, this, &QQuickItem::update);
}

void DashedOutline::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        update();
}

QSGNode *DashedOutline::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    return syncDrawingNode(window(), old, OutlineDrawing{size(), m_color, m_radius, m_lineWidth, m_dash, m_gap});
}

void OutlineDrawing::paint(QPainter &p) const
{
    if (!color.isValid() || color.alpha() == 0 || lineWidth <= 0)
        return;
    // The stroke lies inside the item: its middle runs half a line in from the edge.
    const QRectF edge(lineWidth / 2, lineWidth / 2, size.width() - lineWidth, size.height() - lineWidth);
    // An item narrower or lower than the stroke has no outline to draw.
    if (edge.width() <= 0 || edge.height() <= 0)
        return;
    const qreal r = std::clamp(radius, qreal(0), std::min(edge.width(), edge.height()) / 2);
    QPen pen(color, lineWidth);
    pen.setCapStyle(Qt::FlatCap);
    // A pen's dashes are counted in line widths.
    pen.setDashPattern({std::max(dash, qreal(0.1)) / lineWidth, std::max(gap, qreal(0.1)) / lineWidth});
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(edge, r, r);
    p.restore();
}

} // namespace kv
