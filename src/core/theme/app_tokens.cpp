#include "app_tokens.h"

namespace kv {

namespace {
QColor at(QRgb rgb, qreal opacity)
{
    QColor c = QColor::fromRgba(rgb);
    c.setAlphaF(float(opacity));
    return c;
}
} // namespace

QColor AppTokens::searchHighlightFor(bool isDark)
{
    return isDark ? at(0xFFF59E0B, 0.28) : at(0xFFFBBF24, 0.35);
}

QColor AppTokens::searchHighlightFaintFor(bool isDark)
{
    return isDark ? at(0xFFF59E0B, 0.10) : at(0xFFFBBF24, 0.15);
}

} // namespace kv
