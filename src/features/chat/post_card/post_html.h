#pragma once

#include <QString>

namespace kv::post_cards {

// The first clean-up of a post's HTML: style blocks go whole (each to its first closing tag, across
// lines, any letter case), and double-quoted style attributes lose their gradient and background-image
// declarations (the rest kept in order, joined by ";").
QString cleanPostHtml(const QString &html);

// Divs and spans with a height or background in their style (all their style attributes read as one),
// or with a class, get a transparent background and an automatic height in one style attribute, so
// that a post's layout boxes never paint over the card.
QString restylePostElements(const QString &html);

// What the card shows: the clean-up, the restyling, then the chat's allowlist filter (with divs and
// https images kept).
QString postHtml(const QString &html);

} // namespace kv::post_cards
