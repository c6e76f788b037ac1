#include "app_theme.h"

#include "app_tokens.h"

#include "brand_fonts.h"

#include <QFont>
#include <QGuiApplication>
#include <QJSEngine>
#include <QQmlEngine>

#include <algorithm>
#include <optional>

namespace kv {

namespace {

QColor argb(QRgb v)
{
    return QColor::fromRgba(v);
}

QColor withAlpha(QRgb v, qreal opacity)
{
    QColor c = argb(v);
    c.setAlphaF(float(opacity));
    return c;
}

// A tone of the seed's hue at low colourfulness, the way a seeded scheme derives its neutral and
// neutral-variant entries (tone 0 black .. 100 white).
QColor seedTone(QRgb seed, qreal saturation, int tone)
{
    const QColor s = argb(seed);
    return QColor::fromHslF(s.hslHueF(), float(saturation), float(tone / 100.0));
}

constexpr qreal kNeutral = 0.04;
constexpr qreal kNeutralVariant = 0.08;

ThemePalette palette(bool dark)
{
    ThemePalette p;
    p.brand = argb(AppTheme::kBrand);
    p.onBrand = argb(0xFFFFFFFF);
    p.danger = argb(AppTheme::kDanger);
    if (!dark) {
        p.pageBackground = argb(0xFFF6F7F9);
        p.surface = argb(0xFFFFFFFF);
        p.bar = argb(0xFFFFFFFF);
        p.dialogSurface = argb(0xFFFAFAFC);
        p.menuSurface = argb(0xFFFFFFFF);
        p.textPrimary = argb(0xFF111827);
        p.textSecondary = argb(0xFF6B7280);
        p.textFaint = argb(0xFF9CA3AF);
        p.border = argb(0xFFE4E7EC);
        p.divider = withAlpha(0xFFE4E7EC, 0.70);
        p.tooltipBackground = argb(0xFF111827);
        // Seeded entries that the theme does not override.
        p.onSurfaceVariant = seedTone(AppTheme::kBrand, kNeutralVariant, 30);
        p.outline = seedTone(AppTheme::kBrand, kNeutralVariant, 50);
        p.surfaceContainerHigh = seedTone(AppTheme::kBrand, kNeutral, 92);
        p.error = argb(0xFFBA1A1A);
        p.onError = argb(0xFFFFFFFF);
        // Overrides.
        p.surfaceContainerLowest = argb(0xFFFFFFFF);
        p.surfaceContainerLow = argb(0xFFF1F3F5);
        p.outlineVariant = argb(0xFFE4E7EC);
        p.scrollbarThumb = argb(0xFF111827);
        p.tabUnselected = p.textSecondary;
    } else {
        p.pageBackground = argb(0xFF121B22);
        p.surface = argb(0xFF121B22);
        p.bar = argb(0xFF1F2C34);
        p.dialogSurface = argb(0xFF1A2332);
        p.menuSurface = argb(0xFF1A2332);
        p.textPrimary = argb(0xFFE9EDEF);
        p.textSecondary = argb(0xFFC3CDD4);
        p.textFaint = argb(0xFFC3CDD4);
        p.border = argb(0xFF2A3942);
        p.divider = argb(0xFF2A3942);
        p.tooltipBackground = argb(0xFF1A2332);
        p.outline = seedTone(AppTheme::kBrand, kNeutralVariant, 60);
        p.outlineVariant = seedTone(AppTheme::kBrand, kNeutralVariant, 30);
        p.surfaceContainerHigh = seedTone(AppTheme::kBrand, kNeutral, 17);
        p.error = argb(0xFFFFB4AB);
        p.onError = argb(0xFF690005);
        p.onSurfaceVariant = argb(0xFFC3CDD4);
        p.surfaceContainerLowest = argb(0xFF0B141A);
        p.surfaceContainerLow = argb(0xFF1F2C34);
        p.scrollbarThumb = argb(0xFFFFFFFF);
        p.tabUnselected = argb(0xFFE9EDEF);
    }
    return p;
}

TextRole makeRole(qreal size, int weight, std::optional<qreal> spacing, qreal height, const QColor &color,
              bool evenLeading = false)
{
    TextRole r;
    r.size = size;
    r.weight = weight;
    r.hasLetterSpacing = spacing.has_value();
    r.letterSpacing = spacing.value_or(0.0);
    r.lineHeight = height;
    r.evenLeading = evenLeading;
    r.color = color;
    return r;
}

} // namespace

ThemeData AppTheme::build(bool dark)
{
    ThemeData t;
    t.dark = dark;
    t.palette = palette(dark);
    const QColor primary = t.palette.textPrimary;
    const QColor secondary = t.palette.textSecondary;
    const QColor faint = t.palette.textFaint;
    auto set = [&t](TextRoleId id, TextRole r) { t.text[size_t(id)] = r; };
    set(TextRoleId::HeadlineLarge, makeRole(30, 800, -0.5, 1.15, primary));
    set(TextRoleId::HeadlineMedium, makeRole(24, 800, -0.4, 1.2, primary));
    set(TextRoleId::HeadlineSmall, makeRole(20, 700, -0.3, 1.25, primary));
    set(TextRoleId::TitleLarge, makeRole(18, 700, -0.25, 1.3, primary));
    set(TextRoleId::TitleMedium, makeRole(16, 600, -0.2, 1.35, primary));
    set(TextRoleId::TitleSmall, makeRole(14, 600, -0.1, 1.4, primary));
    set(TextRoleId::BodyLarge, makeRole(15, 400, std::nullopt, 1.5, primary, true));
    set(TextRoleId::BodyMedium, makeRole(14, 400, std::nullopt, 1.45, secondary));
    set(TextRoleId::BodySmall, makeRole(12, 400, 0.1, 1.4, faint));
    set(TextRoleId::LabelLarge, makeRole(15, 600, 0.1, 1.2, primary));
    set(TextRoleId::LabelMedium, makeRole(12, 600, 0.3, 1.2, secondary));
    set(TextRoleId::LabelSmall, makeRole(11, 700, 0.6, 1.2, secondary));
    t.fontFamily = QString::fromLatin1(kBrandFamily);
    t.fontFallbacks = {QStringLiteral("NotoColorEmoji"), QStringLiteral("Segoe UI"), QStringLiteral("Roboto")};
    return t;
}

AppTheme::AppTheme(QObject *parent) : QObject(parent), m_data(build(false)) {}

AppTheme *AppTheme::instance()
{
    static AppTheme *theme = new AppTheme(qApp);
    return theme;
}

AppTheme *AppTheme::create(QQmlEngine *, QJSEngine *)
{
    AppTheme *t = instance();
    QJSEngine::setObjectOwnership(t, QJSEngine::CppOwnership);
    return t;
}

void AppTheme::setDark(bool dark)
{
    if (dark == m_data.dark)
        return;
    // A fresh build: switching never reuses a stale theme.
    m_data = build(dark);
    Q_EMIT changed();
}

void AppTheme::setTextScale(qreal scale)
{
    if (!(scale > 0) || qFuzzyCompare(scale, m_textScale))
        return;
    m_textScale = scale;
    Q_EMIT changed();
}

QString AppTheme::fontFamily() const
{
    // The brand family's files register under their own name; see loadBrandFonts().
    static const QString loaded = QStringLiteral("Hanken Grotesk");
    if (fontFamilyAvailable(loaded))
        return loaded;
    return QGuiApplication::font().family();
}

QColor AppTheme::brandTint() const
{
    return dark() ? alpha(brand(), 0.15) : AppTokens::brandTint();
}

QColor AppTheme::alpha(const QColor &color, qreal opacity) const
{
    QColor c = color;
    c.setAlphaF(float(std::clamp(opacity, 0.0, 1.0) * color.alphaF()));
    return c;
}

} // namespace kv
