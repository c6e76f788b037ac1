#pragma once

#include <QColor>
#include <QQuickItem>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

class QPainter;

namespace kv {

// A dashed outline with round corners along the item's edge: a stroke `lineWidth` wide, inside the
// item, dashes `dash` long with gaps of `gap` (in pixels). It keeps no image of its size, however large
// the item: under the software renderer it is painted straight into the window.
class DashedOutline : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color MEMBER m_color NOTIFY outlineChanged)
    Q_PROPERTY(qreal radius MEMBER m_radius NOTIFY outlineChanged)
    Q_PROPERTY(qreal lineWidth MEMBER m_lineWidth NOTIFY outlineChanged)
    Q_PROPERTY(qreal dash MEMBER m_dash NOTIFY outlineChanged)
    Q_PROPERTY(qreal gap MEMBER m_gap NOTIFY outlineChanged)

public:
    explicit DashedOutline(QQuickItem *parent = nullptr);

Q_SIGNALS:
    void outlineChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    QColor m_color = Qt::gray;
    qreal m_radius = 16;
    qreal m_lineWidth = 1.4;
    qreal m_dash = 5;
    qreal m_gap = 4;
};

// What a DashedOutline draws.
struct OutlineDrawing
{
    QSizeF size;
    QColor color;
    qreal radius = 0;
    qreal lineWidth = 1;
    qreal dash = 1;
    qreal gap = 1;

    void paint(QPainter &p) const;
};

} // namespace kv
