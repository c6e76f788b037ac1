#pragma once

#include "widgets/painted_patches.h"

#include <QColor>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace kv {

// The ground of a bubble box in one item: the shadow one pixel under it, the fill with its large
// corners and the small corners where the sender's run goes on, the thin outline of a bare picture, and
// the bar of a forwarded body. It keeps no picture of its own size: each rounded shape is a nine-patch
// of a small picture that every bubble of the same colours and corners shares, so a bubble as large as a
// photo costs what a small one does and every renderer (the software one too) draws it. An opaque box
// and its shadow are one such picture: every node is drawn anew on each frame the list moves. The item
// reaches `shadowOffset` below the box: the box is `height - shadowOffset` tall.
class BubbleShape : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY shapeChanged)
    Q_PROPERTY(QColor shadowColor READ shadowColor WRITE setShadowColor NOTIFY shapeChanged)
    Q_PROPERTY(qreal shadowOffset READ shadowOffset WRITE setShadowOffset NOTIFY shapeChanged)
    Q_PROPERTY(QColor borderColor READ borderColor WRITE setBorderColor NOTIFY shapeChanged)
    Q_PROPERTY(qreal borderWidth READ borderWidth WRITE setBorderWidth NOTIFY shapeChanged)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY shapeChanged)
    Q_PROPERTY(qreal runRadius READ runRadius WRITE setRunRadius NOTIFY shapeChanged)
    // The corners drawn small (`Corner` flags): where the run continues on the sender's side.
    Q_PROPERTY(int runCorners READ runCorners WRITE setRunCorners NOTIFY shapeChanged)
    // The forwarded body's bar, in the box's coordinates; none while empty.
    Q_PROPERTY(QRectF bar READ bar WRITE setBar NOTIFY shapeChanged)
    Q_PROPERTY(QColor barColor READ barColor WRITE setBarColor NOTIFY shapeChanged)

public:
    enum Corner { TopLeft = 1, TopRight = 2, BottomRight = 4, BottomLeft = 8 };
    Q_ENUM(Corner)

    explicit BubbleShape(QQuickItem *parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor &c) { set(m_color, c); }
    QColor shadowColor() const { return m_shadowColor; }
    void setShadowColor(const QColor &c) { set(m_shadowColor, c); }
    qreal shadowOffset() const { return m_shadowOffset; }
    void setShadowOffset(qreal v) { set(m_shadowOffset, v); }
    QColor borderColor() const { return m_borderColor; }
    void setBorderColor(const QColor &c) { set(m_borderColor, c); }
    qreal borderWidth() const { return m_borderWidth; }
    void setBorderWidth(qreal v) { set(m_borderWidth, v); }
    qreal radius() const { return m_radius; }
    void setRadius(qreal v) { set(m_radius, v); }
    qreal runRadius() const { return m_runRadius; }
    void setRunRadius(qreal v) { set(m_runRadius, v); }
    int runCorners() const { return m_runCorners; }
    void setRunCorners(int v) { set(m_runCorners, v); }
    QRectF bar() const { return m_bar; }
    void setBar(const QRectF &r) { set(m_bar, r); }
    QColor barColor() const { return m_barColor; }
    void setBarColor(const QColor &c) { set(m_barColor, c); }

Q_SIGNALS:
    void shapeChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;
    void updatePolish() override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    // Something drawn changed: the pictures again before the next frame.
    void changed() { polish(); }
    void placeShape(const QRectF &rect, qreal radius, int runCorners, const QColor &fill, qreal borderWidth,
                    const QColor &border, int shadowBelow = 0);

    template <typename T>
    void set(T &field, const T &value)
    {
        if (field == value)
            return;
        field = value;
        changed();
        Q_EMIT shapeChanged();
    }

    QColor m_color = Qt::transparent;
    QColor m_shadowColor = Qt::transparent;
    qreal m_shadowOffset = 0;
    QColor m_borderColor = Qt::transparent;
    qreal m_borderWidth = 0;
    qreal m_radius = 0;
    qreal m_runRadius = 0;
    int m_runCorners = 0;
    QRectF m_bar;
    QColor m_barColor = Qt::transparent;
    std::vector<PaintedPatch> m_patches;
    bool m_nodesStale = true;
};

} // namespace kv
