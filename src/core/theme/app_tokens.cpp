#include "app_tokens.h"

#include "app_theme.h"

namespace kv {

namespace {

QColor at(QRgb rgb, qreal opacity)
{
    QColor c = QColor::fromRgba(rgb);
    c.setAlphaF(float(opacity));
    return c;
}

} // namespace

AppTokens::AppTokens(QObject *parent) : QObject(parent)
{
    connect(AppTheme::instance(), &AppTheme::changed, this, &AppTokens::changed);
}

bool AppTokens::dark()
{
    return AppTheme::instance()->dark();
}

QColor AppTokens::searchHighlightFor(bool isDark)
{
    return isDark ? at(0xFFF59E0B, 0.28) : at(0xFFFBBF24, 0.35);
}

QColor AppTokens::searchHighlightFaintFor(bool isDark)
{
    return isDark ? at(0xFFF59E0B, 0.10) : at(0xFFFBBF24, 0.15);
}

QColor AppTokens::chatBackgroundFor(bool dark)
{
    return rgba(dark ? 0xFF0B141A : 0xFFF6F7F9);
}

QColor AppTokens::loginCardFor(bool dark)
{
    return rgba(dark ? 0xFF161C22 : 0xFFFFFFFF);
}

QColor AppTokens::inputFillFor(bool dark)
{
    return rgba(dark ? 0xFF1F2C34 : 0xFFF7F9FB); // dark: the dark theme's surfaceContainerLow
}

QColor AppTokens::readOnlyFieldFillFor(bool dark)
{
    return dark ? at(0xFF1E293B, 0.4) : at(0xFFF1F3F5, 0.6);
}

QColor AppTokens::disabledButtonFor(bool dark)
{
    return rgba(dark ? 0xFF3A4149 : 0xFFA7B0BA);
}

QColor AppTokens::errorBannerFillFor(bool dark)
{
    return dark ? at(0xFFEF4444, 0.14) : rgba(0xFFFEF2F2);
}

QColor AppTokens::errorBannerBorderFor(bool dark)
{
    return dark ? at(0xFFEF4444, 0.35) : rgba(0xFFFECACA);
}

QColor AppTokens::errorBannerIconFor(bool dark)
{
    return rgba(dark ? 0xFFF87171 : 0xFFDC2626);
}

QColor AppTokens::errorBannerTextFor(bool dark)
{
    return rgba(dark ? 0xFFFCA5A5 : 0xFFB91C1C);
}

QColor AppTokens::snackBackgroundFor(bool dark)
{
    return rgba(dark ? 0xFFE2E8F0 : 0xFF1F2937);
}

QColor AppTokens::snackTextFor(bool dark)
{
    return rgba(dark ? 0xFF111827 : 0xFFFFFFFF);
}

QColor AppTokens::toastTextFor(bool dark)
{
    return rgba(dark ? 0xFFFFFFFF : 0xFF1F2937);
}

} // namespace kv
