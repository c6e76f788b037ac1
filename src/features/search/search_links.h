#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace kv {

// The chat deep link: "/chat/<group>?jumpTo=<message>", followed by "&search=<query>" when a query is
// given. Both values are percent-encoded as URI components (UTF-8; a space is "%20").
QString chatDeepLink(const QString &groupId, const QString &messageId, const std::optional<QString> &search = std::nullopt);

// Where `query` occurs in `text`, compared lower-cased and with accents as written: (start, length) of
// each occurrence from the left, the search going on behind each one, so occurrences never overlap.
QList<QPair<qsizetype, qsizetype>> highlightRanges(const QString &text, const QString &query);

// `text` escaped for a styled text view, with every occurrence of `query` in bold in `colorName`.
QString highlightedStyledText(const QString &text, const QString &query, const QString &colorName);

} // namespace kv
