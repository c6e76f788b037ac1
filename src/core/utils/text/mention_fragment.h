#pragma once

#include <QStringView>

namespace kv {

// Whether the text typed between an "@" and the caret can no longer be a mention query: it holds a
// line feed or a zero-width space (U+200B), starts with a space, holds two spaces in a row, or holds
// more than four spaces. A query may thus name a person of up to five words.
bool isMentionFragmentEnded(QStringView fragment);

} // namespace kv
