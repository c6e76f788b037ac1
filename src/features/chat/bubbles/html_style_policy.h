#pragma once

#include <QString>

namespace kv {

// What the HTML filter keeps of the style attributes of a span (or a post's div), all of them read
// together as one declaration list where a later declaration of a property wins:
// - "font-size" in px or pt, written in whole pixels within kMinHtmlFontPx..kMaxHtmlFontPx (the sizes
//   the formatted-text styles use: code text to the largest heading); zero and anything else dropped;
// - "color" and "background-color" as "#rrggbb" from a hex form, a colour name or rgb()/rgba(), opaque
//   colours only. A text colour is kept when it stands out (kMinHtmlContrast) from every bubble and card
//   of both themes, and then comes with a transparent background, so that a highlight around it never
//   hides it. A background is kept on a span only with a text colour that stands out from it (its own,
//   else black or white), and only when the theme's links stand out from it too; a div keeps none.
// Everything else is dropped. Returns the declarations joined by ";" ("" when none is left).
enum class HtmlStyledElement { Span, Div };
QString keptHtmlStyle(const QString &declarations, HtmlStyledElement element);

inline constexpr int kMinHtmlFontPx = 13;
inline constexpr int kMaxHtmlFontPx = 22;
inline constexpr double kMinHtmlContrast = 2.0; // contrast ratio, 1 (none) to 21 (black on white)

} // namespace kv
