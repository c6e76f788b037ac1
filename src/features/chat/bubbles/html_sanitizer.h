#pragma once

#include <QColor>
#include <QString>

namespace kv {

// The one filter every "html" message body passes before display. Kept: b, strong, i, em, u, s, del,
// strike, br, p, h1–h6, ul, ol, li, span with what keptHtmlStyle keeps of its style (colours and font
// size, html_style_policy.h), and a with an http(s) href. Dropped with their content: script, style, iframe, object, form, and
// comments; every other tag and every other attribute (event handlers included) is dropped, its text
// kept. Text is re-escaped, so nothing the filter lets through can open a tag or fetch anything.
// Posts of channels and topics also keep div (its style filtered like a span's) and img with an
// https src (nothing else of it).
struct HtmlFilterOptions
{
    bool postElements = false;
};
QString sanitizeMessageHtml(const QString &html, HtmlFilterOptions options = {});
// Filtered HTML with its links drawn in `color`: rich text ignores a text item's own link colour.
QString withLinkColor(const QString &filteredHtml, const QColor &color);

} // namespace kv
