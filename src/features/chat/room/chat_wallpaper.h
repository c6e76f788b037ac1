#pragma once

#include <QImage>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace kv {

// The room's background: a diagonal gradient with the repeating pattern painted over it in one tint.
// The pattern is rasterised once per process (at 1.6 × its drawing) and one tile spans 380 px.
class ChatWallpaper : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT

public:
    static constexpr qreal kTileWidth = 380;
    static constexpr qreal kRasterScale = 1.6;

    explicit ChatWallpaper(QQuickItem *parent = nullptr);
    void paint(QPainter *painter) override;

    // The shared pattern tile (null when the pattern cannot be drawn) and its tinted copy.
    static const QImage &tile();
    static QImage tinted(const QImage &tile, const QColor &tint);
};

} // namespace kv
