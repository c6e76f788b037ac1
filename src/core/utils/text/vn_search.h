#pragma once

#include <QString>

namespace kv {

// Lower-cases the text and folds Vietnamese letters to their plain Latin letters ("Đường" ->
// "duong"). Text typed with combining accents gives the same result as precomposed text.
QString normalizeVn(const QString &text);

// Whether `text` contains `query`, ignoring case. A query without Vietnamese accents matches
// accented text ("ke toan" finds "Kế Toán"); a query typed with accents must match them exactly.
// An empty query matches every text.
bool vnContains(const QString &text, const QString &query);

} // namespace kv
