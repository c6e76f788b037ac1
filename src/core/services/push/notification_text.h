#pragma once

#include <QString>

namespace kv {

// The preview of a message in a notification: the text itself up to 150 UTF-16 units, else its first
// 147 units followed by "…". The cut moves back to the start of the character (grapheme) it would
// split, so a surrogate pair, a combining mark or an emoji sequence is never broken.
QString notificationPreview(const QString &text);

// Summary and body text for a notification server that reads body markup: "&", "<", ">" and quotes
// escaped, so that outside text is shown as it is and never taken for tags or links.
QString escapeNotificationMarkup(const QString &text);

} // namespace kv
