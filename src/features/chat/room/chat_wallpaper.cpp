#include "chat_wallpaper.h"

#include "bubbles/chat_colors.h"

#include <QLinearGradient>
#include <QPainter>
#include <QSvgRenderer>
#include <QtMath>

namespace kv {

ChatWallpaper::ChatWallpaper(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    // The gradient covers every pixel: drawn without blending, and nothing under it is drawn at all.
    setOpaquePainting(true);
    connect(ChatColors::instance(), &ChatColors::changed, this, [this] { update(); });
}

const QImage &ChatWallpaper::tile()
{
    static const QImage image = [] {
        QSvgRenderer svg(QStringLiteral(":/assets/patterns/pattern-6.svg"));
        if (!svg.isValid())
            return QImage();
        const QSizeF natural = svg.defaultSize();
        QImage out(qCeil(natural.width() * kRasterScale), qCeil(natural.height() * kRasterScale),
                   QImage::Format_ARGB32_Premultiplied);
        out.fill(Qt::transparent);
        QPainter p(&out);
        p.setRenderHint(QPainter::Antialiasing);
        svg.render(&p, QRectF(QPointF(0, 0), natural * kRasterScale));
        return out;
    }();
    return image;
}

QImage ChatWallpaper::tinted(const QImage &tile, const QColor &tint)
{
    QImage out = tile;
    QPainter p(&out);
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(out.rect(), tint);
    return out;
}

void ChatWallpaper::paint(QPainter *painter)
{
    const bool dark = ChatColors::dark();
    static const ChatColors *colors = ChatColors::instance();
    const QVariantList stops = colors->wallpaperColors();
    QLinearGradient g(QPointF(0, 0), QPointF(width(), height()));
    for (qsizetype i = 0; i < stops.size(); ++i)
        g.setColorAt(stops.size() > 1 ? qreal(i) / qreal(stops.size() - 1) : 0, stops[i].value<QColor>());
    painter->fillRect(boundingRect(), g);

    const QImage &base = tile();
    if (base.isNull())
        return;
    static QImage tintedTiles[2];
    QImage &t = tintedTiles[dark ? 1 : 0];
    if (t.isNull())
        t = tinted(base, colors->wallpaperTint());
    const qreal scale = kTileWidth / qreal(base.width());
    painter->save();
    painter->scale(scale, scale);
    painter->fillRect(QRectF(0, 0, width() / scale, height() / scale), QBrush(t));
    painter->restore();
}

} // namespace kv
