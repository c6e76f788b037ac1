/*
 * Draws the room's background as one opaque texture shown by a scene graph image node. A size or
 * theme change leads updatePaintNode to paint a fresh image through paint, which lays the tinted
 * pattern from tile over a gradient. Other updates reuse the texture and only set the node's
 * rectangle. The tinted tiles are shared by all instances.
 */
#include "chat_wallpaper.h"

#include "bubbles/chat_colors.h"

#include <QLinearGradient>
#include <QPainter>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGTexture>
#include <QSvgRenderer>
#include <QtMath>

#include <memory>

namespace kv {

namespace {

// The background's node: an image node over the texture it owns.
class WallpaperNode : public QSGNode
{
public:
    QSGImageNode *image = nullptr;
    // Held here because the image node does not own its texture by default.
    std::unique_ptr<QSGTexture> texture;
    // Device-pixel size of the texture; it starts invalid, so a new node always gets painted.
    QSize pixels;
};

} // namespace

ChatWallpaper::ChatWallpaper(QQuickItem *parent) : QQuickItem(parent)
{
    // Without this flag Qt Quick does not call updatePaintNode.
    setFlag(ItemHasContents, true);
    connect(ChatColors::instance(), &ChatColors::changed, this, [this] {
        // Forces a repaint although the size is unchanged; update() alone would reuse the old
        // texture.
        m_themeChanged = true;
        update();
    });
}

QSGNode *ChatWallpaper::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    auto *node = static_cast<WallpaperNode *>(old);
    QQuickWindow *w = window();
    // The item must delete its node itself when it returns none. A later node starts without a
    // size and so is painted again.
    if (!w || width() <= 0 || height() <= 0) {
        delete node;
        return nullptr;
    }
    if (!node) {
        node = new WallpaperNode;
        node->image = w->createImageNode();
        node->image->setFiltering(QSGTexture::Linear);
        node->appendChildNode(node->image);
    }
    const qreal dpr = w->effectiveDevicePixelRatio();
    // Rounded up to cover the edge: 400.5 wide at a ratio of 1.5 is 600.75, so 601 pixels.
    const QSize pixels(qCeil(width() * dpr), qCeil(height() * dpr));
    if (m_themeChanged || node->pixels != pixels) {
        // Opaque (no alpha channel): nothing under it is drawn at all.
        QImage image(pixels, QImage::Format_RGB32);
        image.setDevicePixelRatio(dpr);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        paint(&painter, size());
        painter.end();
        std::unique_ptr<QSGTexture> texture(w->createTextureFromImage(image));
        node->image->setTexture(texture.get());
        node->texture = std::move(texture); // the previous one goes once the node holds the new one
        node->pixels = pixels;
        m_themeChanged = false;
    }
    // Set each time, since the logical size can change while the rounded pixel size does not:
    // 100.2 and 100.4 both give 101 at ratio 1.
    node->image->setRect(boundingRect());
    return node;
}

QImage ChatWallpaper::tile(const QColor &tint)
{
    QSvgRenderer svg(QStringLiteral(":/assets/patterns/pattern-6.svg"));
    if (!svg.isValid())
        return QImage();
    const QSizeF natural = svg.defaultSize();
    QImage out(qCeil(natural.width() * kRasterScale), qCeil(natural.height() * kRasterScale),
               QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory, and leftover coverage would be tinted too.
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    svg.render(&p, QRectF(QPointF(0, 0), natural * kRasterScale));
    // The pattern's own colours give way to the tint, its coverage stays.
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(out.rect(), tint);
    return out;
}

void ChatWallpaper::paint(QPainter *painter, const QSizeF &size)
{
    const bool dark = ChatColors::dark();
    static const ChatColors *colors = ChatColors::instance();
    const QVariantList stops = colors->wallpaperColors();
    QLinearGradient g(QPointF(0, 0), QPointF(size.width(), size.height()));
    // Spreads the colours evenly: three stops fall at 0, 0.5 and 1. A single one goes at 0, which
    // avoids dividing by zero.
    for (qsizetype i = 0; i < stops.size(); ++i)
        g.setColorAt(stops.size() > 1 ? qreal(i) / qreal(stops.size() - 1) : 0, stops[i].value<QColor>());
    painter->fillRect(QRectF(QPointF(0, 0), size), g);

    // One tinted tile per theme, made when that theme is first shown.
    static QImage tiles[2];
    QImage &t = tiles[dark ? 1 : 0];
    if (t.isNull())
        t = tile(colors->wallpaperTint());
    // Without a pattern the gradient stands alone, and the next paint tries the tile again.
    if (t.isNull())
        return;
    // A tile 760 wide gives 0.5; dividing the area by it makes a width of 1000 into 2000 units,
    // which still covers 1000 once scaled.
    const qreal scale = kTileWidth / qreal(t.width());
    painter->save();
    painter->scale(scale, scale);
    painter->fillRect(QRectF(0, 0, size.width() / scale, size.height() / scale), QBrush(t));
    painter->restore();
}

} // namespace kv
