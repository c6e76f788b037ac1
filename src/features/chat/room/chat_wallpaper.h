#pragma once

#include <QImage>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace kv {

// The room's background: a diagonal gradient with the repeating pattern painted over it in one tint.
// The pattern is rasterised in the tint once per theme (at 1.6 × its drawing) and one tile spans 380 px. The
// whole background is painted once per size and theme into one texture (a painted item would keep a
// second full-size copy).
class ChatWallpaper : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT

public:
    static constexpr qreal kTileWidth = 380;
    static constexpr qreal kRasterScale = 1.6;

    explicit ChatWallpaper(QQuickItem *parent = nullptr);

    // Paints the background over a `size` (logical pixels) with `painter`.
    static void paint(QPainter *painter, const QSizeF &size);
    // The pattern tile in one `tint` (null when the pattern cannot be drawn).
    static QImage tile(const QColor &tint);

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;

private:
    bool m_themeChanged = true;
};

} // namespace kv
