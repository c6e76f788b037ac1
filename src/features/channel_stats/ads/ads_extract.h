#pragma once

#include <QString>
#include <QStringList>

namespace kv {

// The Ads IDs that message texts name, in the order first met, each once. A text with at least one
// name line ("Tên" or "Tên Ads", a colon, a name) followed by an ID line ("ID" or "UID", a colon, the
// ID) gives the IDs of its pairs only; a text without any pair gives every ID line it holds. Letter
// case does not matter; an ID runs to the next white space and keeps its punctuation.
QStringList extractAdsIds(const QStringList &texts);

} // namespace kv
