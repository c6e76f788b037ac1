/*
 * Computes the chat colours on each call from the active theme, so no colour is cached that could
 * go stale. The getters choose between a dark and a light value, and some derive theirs from the
 * danger colour through over() or withAlpha(). A theme change is passed on through this object's
 * own signal, which makes QML read the properties again.
 */
#include "chat_colors.h"

#include "features/chat/bubbles/chat_palette.h"
#include "theme/app_theme.h"

#include <QCoreApplication>
#include <QJSEngine>

namespace kv {

namespace {
QColor argb(QRgb v)
{
    // fromRgba keeps the alpha byte; the plain QColor constructor for a QRgb would make every
    // colour opaque.
    return QColor::fromRgba(v);
}
QColor withAlpha(QColor c, qreal a)
{
    c.setAlphaF(float(a));
    return c;
}
} // namespace

ChatColors::ChatColors(QObject *parent) : QObject(parent)
{
    connect(AppTheme::instance(), &AppTheme::changed, this, &ChatColors::changed);
}

ChatColors *ChatColors::instance()
{
    // Made on first use and owned by the application object, which should therefore exist by then.
    static ChatColors *colors = new ChatColors(QCoreApplication::instance());
    return colors;
}

ChatColors *ChatColors::create(QQmlEngine *, QJSEngine *)
{
    ChatColors *c = instance();
    // Keeps the QML engine from deleting an object that C++ code shares.
    QJSEngine::setObjectOwnership(c, QJSEngine::CppOwnership);
    return c;
}

bool ChatColors::dark()
{
    return AppTheme::instance()->dark();
}

QColor ChatColors::over(QColor color, qreal opacity, QColor ground)
{
    // Each channel is a weighted mean, so the opacity must lie within 0 to 1. The alpha of both
    // colours is ignored and the result is opaque.
    const auto mix = [opacity](int a, int b) { return int(qRound(a * opacity + b * (1 - opacity))); };
    return QColor(mix(color.red(), ground.red()), mix(color.green(), ground.green()), mix(color.blue(), ground.blue()));
}

QColor ChatColors::pageBackground() const { return argb(dark() ? 0xFF0B141A : 0xFFF6F7F9); }
QColor ChatColors::ownBubble() const { return argb(dark() ? chat_palette::kOwnBubbleDark : chat_palette::kOwnBubbleLight); }
QColor ChatColors::otherBubble() const { return argb(dark() ? chat_palette::kOtherBubbleDark : chat_palette::kOtherBubbleLight); }
QColor ChatColors::ownText() const { return argb(dark() ? 0xFFFFFFFF : 0xFF000000); }
QColor ChatColors::otherText() const { return dark() ? AppTheme::instance()->textPrimary() : argb(0xFF000000); }
QColor ChatColors::cardSurface() const { return argb(dark() ? chat_palette::kCardSurfaceDark : chat_palette::kCardSurfaceLight); }
QColor ChatColors::bubbleShadow() const { return argb(dark() ? 0x00000000 : 0x14000000); }
// In the light theme 6% of danger over white gives red 220 * 0.06 + 255 * 0.94 = 252.9, so 253,
// and 242 for green and blue.
QColor ChatColors::buzzBackground() const { return over(danger(), dark() ? 0.18 : 0.06, argb(dark() ? 0xFF1A2332 : 0xFFFFFFFF)); }
QColor ChatColors::buzzBorder() const { return withAlpha(danger(), dark() ? 0.40 : 0.22); }
QColor ChatColors::buzzTile() const { return withAlpha(danger(), dark() ? 0.28 : 0.14); }
// Danger is lightened on dark and darkened on light, to stay readable: 0xE87070 and 0xBF2121.
QColor ChatColors::buzzLabel() const { return dark() ? over(argb(0xFFFFFFFF), 0x57 / 255.0, danger()) : over(argb(0xFF000000), 0x22 / 255.0, danger()); }
QColor ChatColors::alertFooter() const { return argb(dark() ? 0xFFE9EDEF : 0xFF111827); }
QColor ChatColors::menuOpenRow() const { return dark() ? argb(0x12FFFFFF) : argb(0x0F000000); }
QColor ChatColors::link() const { return argb(dark() ? chat_palette::kLinkDark : chat_palette::kLinkLight); }

QVariantList ChatColors::wallpaperColors() const
{
    // The lists differ in length, two colours against four, so a reader must not assume a fixed
    // count.
    if (dark())
        return {argb(0xFF1F2C28), argb(0xFF16201D)};
    return {argb(0xFFCBD9A6), argb(0xFFA7C792), argb(0xFF82AE88), argb(0xFF6BA58C)};
}

QColor ChatColors::wallpaperTint() const { return argb(dark() ? 0x1AFFFFFF : 0x383A5A38); }

QColor ChatColors::stickerBackground(const QString &color) const
{
    // The sticker's own alpha has no effect here, as over() ignores it; the border and the tile
    // replace it.
    return over(QColor::fromString(color), dark() ? 0.16 : 0.05, argb(dark() ? 0xFF1A2332 : 0xFFFFFFFF));
}

QColor ChatColors::stickerBorder(const QString &color) const
{
    return withAlpha(QColor::fromString(color), dark() ? 0.34 : 0.18);
}

QColor ChatColors::stickerTile(const QString &color) const
{
    return withAlpha(QColor::fromString(color), dark() ? 0.26 : 0.13);
}

} // namespace kv
