/*
 * Reduces untrusted style declarations to a text colour, a background and a font size that stay
 * readable on the chat's surfaces. Values are parsed first, the last valid one of each property
 * winning; then the colours are judged together, since a background is only as good as the text on
 * it. The output is rebuilt from the parsed values, so no input text is copied into it.
 */
#include "features/chat/bubbles/html_style_policy.h"

#include "features/chat/bubbles/chat_palette.h"

#include <QColor>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <optional>

namespace kv {

namespace {

constexpr qsizetype kMaxValueLength = 64; // longer than any value we keep

// An opaque colour from "#rgb", "#rrggbb", a colour name, or rgb()/rgba() with an alpha of 1.
std::optional<QColor> parseColor(const QString &value)
{
    static const QRegularExpression hex(QStringLiteral("^#(?:[0-9a-f]{3}|[0-9a-f]{6})$"));
    static const QRegularExpression name(QStringLiteral("^[a-z]{3,20}$"));
    static const QRegularExpression rgb(QStringLiteral(
        "^rgba?\\(\\s*(\\d{1,3})\\s*,\\s*(\\d{1,3})\\s*,\\s*(\\d{1,3})\\s*(?:,\\s*(\\d(?:\\.\\d{1,4})?|\\.\\d{1,4})\\s*)?\\)$"));
    const QString v = value.toLower();
    QColor c;
    if (hex.match(v).hasMatch() || (name.match(v).hasMatch() && QColor::isValidColorName(v))) {
        c = QColor::fromString(v);
    } else if (const auto m = rgb.match(v); m.hasMatch()) {
        const int r = m.captured(1).toInt(), g = m.captured(2).toInt(), b = m.captured(3).toInt();
        // Three digits allow up to 999, hence the range check. A missing alpha counts as opaque;
        // 0.5 refuses the colour.
        if (r > 255 || g > 255 || b > 255 || (m.hasCaptured(4) && m.captured(4).toDouble() < 1.0))
            return std::nullopt;
        c = QColor(r, g, b);
    }
    if (!c.isValid() || c.alpha() != 255)
        return std::nullopt; // "transparent" too: a see-through text colour hides the text
    return c;
}

// Whole pixels within the styles' range from "Npx" or "Npt"; nothing for zero or another form.
std::optional<int> parseFontSize(const QString &value)
{
    static const QRegularExpression size(QStringLiteral("^(\\d{1,4}(?:\\.\\d{1,4})?|\\.\\d{1,4})\\s*(px|pt)$"));
    const auto m = size.match(value.toLower());
    if (!m.hasMatch())
        return std::nullopt;
    // A point is 4/3 pixel: 12pt gives 16. Sizes out of range are clamped, not dropped, so 40px
    // becomes 22 and 0.2px becomes 13.
    const double px = m.captured(1).toDouble() * (m.captured(2) == u"pt" ? 4.0 / 3.0 : 1.0);
    if (px <= 0)
        return std::nullopt;
    return std::clamp(int(std::lround(px)), kMinHtmlFontPx, kMaxHtmlFontPx);
}

// Relative luminance as WCAG defines it, from 0 for black to 1 for white.
double luminance(const QColor &c)
{
    const auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

// The order of the colours doesn't matter, and 0.05 keeps the divisor above zero: black on white
// is 1.05 / 0.05 = 21.
double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

bool standsOutFromAll(const QColor &c, std::initializer_list<QRgb> grounds)
{
    return std::all_of(grounds.begin(), grounds.end(),
                       [&c](QRgb g) { return contrast(c, QColor::fromRgba(g)) >= kMinHtmlContrast; });
}

// The filter isn't told the theme, so a colour has to work in both. Red passes; white fails on the
// white bubble (ratio 1) and black on the dark card (about 1.3).
bool standsOutFromSurfaces(const QColor &c)
{
    using namespace chat_palette;
    return standsOutFromAll(c, {kOwnBubbleLight, kOwnBubbleDark, kOtherBubbleLight, kOtherBubbleDark,
                                kCardSurfaceLight, kCardSurfaceDark});
}

} // namespace

QString keptHtmlStyle(const QString &declarations, HtmlStyledElement element)
{
    std::optional<QColor> color, background;
    std::optional<int> fontPx;
    for (const QString &decl : declarations.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype colon = decl.indexOf(QLatin1Char(':'));
        if (colon < 0)
            continue;
        const QString name = decl.left(colon).trimmed().toLower();
        const QString value = decl.mid(colon + 1).trimmed();
        if (value.size() > kMaxValueLength)
            continue;
        if (name == u"color") {
            // An unreadable value leaves the earlier one standing: "color:red;color:5" stays red.
            if (const auto c = parseColor(value))
                color = c;
        } else if (name == u"background-color") {
            if (const auto c = parseColor(value))
                background = c;
        } else if (name == u"font-size") {
            if (const auto px = parseFontSize(value))
                fontPx = px;
        }
    }

    QStringList kept;
    // Yellow alone gets black text. With "color:white" the ratio is about 1.07, so the background
    // goes, and white then fails the surface test below: nothing is left.
    if (background && element == HtmlStyledElement::Span
        && standsOutFromAll(*background, {chat_palette::kLinkLight, chat_palette::kLinkDark})) {
        QColor text;
        if (color && contrast(*color, *background) >= kMinHtmlContrast)
            text = *color;
        else if (!color)
            text = contrast(Qt::black, *background) >= contrast(Qt::white, *background) ? QColor(Qt::black) : QColor(Qt::white);
        if (text.isValid()) {
            kept << QStringLiteral("color:") + text.name() << QStringLiteral("background-color:") + background->name();
            // Keeps the next step from adding a second pair, whose transparent background would
            // override this one.
            color.reset();
        }
    }
    // Reached with a colour that had no background, or whose background was refused.
    if (color && standsOutFromSurfaces(*color))
        kept << QStringLiteral("color:") + color->name() << QStringLiteral("background-color:transparent");
    if (fontPx)
        kept << QStringLiteral("font-size:%1px").arg(*fontPx);
    return kept.join(QLatin1Char(';'));
}

} // namespace kv
