#pragma once

#include <QColor>
#include <QPainterPath>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace kv {

// The outline of a speech bubble in `rect`: a rounded body less the pointer's height, with the corner
// on the pointer's side (bottom-left pointing down, top-left pointing up) rounded by `sideRadius`, and
// a triangle whose tip sits at `arrowX` from the left, kept clear of the corners.
struct SpeechBubbleGeometry
{
    qreal radius = 18;
    qreal arrowWidth = 20;
    qreal arrowHeight = 10;
    qreal arrowX = 16;
    bool pointsDown = true;
    qreal sideRadius = 6;
};

QPainterPath speechBubblePath(const QRectF &rect, const SpeechBubbleGeometry &g);

// The user popup's background drawn with that outline.
class SpeechBubbleItem : public QQuickPaintedItem
{
    Q_OBJECT
    QML_NAMED_ELEMENT(SpeechBubble)
    Q_PROPERTY(qreal arrowX READ arrowX WRITE setArrowX NOTIFY shapeChanged)
    Q_PROPERTY(bool pointsDown READ pointsDown WRITE setPointsDown NOTIFY shapeChanged)
    Q_PROPERTY(QColor fillColor MEMBER m_fill NOTIFY shapeChanged)
    Q_PROPERTY(QColor strokeColor MEMBER m_stroke NOTIFY shapeChanged)

public:
    explicit SpeechBubbleItem(QQuickItem *parent = nullptr);

    qreal arrowX() const { return m_g.arrowX; }
    void setArrowX(qreal x);
    bool pointsDown() const { return m_g.pointsDown; }
    void setPointsDown(bool down);

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void shapeChanged();

private:
    SpeechBubbleGeometry m_g;
    QColor m_fill;
    QColor m_stroke;
};

} // namespace kv
