#pragma once

#include "features/chat/composer/composer_text.h"
#include "models/profile.h"

#include <QList>
#include <QString>

namespace kv::topics {

// The thread composer's mentions and live styling. Range bookkeeping across edits and the query
// before the caret are the chat composer's (updateMentionRanges, detectMentionQuery); the entry for
// everyone, the matching, the inserted token and the style patterns are the thread's own.

// The id of the entry for everyone.
inline constexpr QStringView kEveryoneId = u"all";

// "Tất cả" first when the query is empty or part of "tất cả", "all" or "tatca"; then every member but
// the user whose name holds the query (accents aside) or whose e-mail holds it, in the given order.
QList<MentionCandidate> mentionCandidates(const QList<Profile> &members, const QString &query, const QString &userId);

// "@" + name + " "; the range covers all but the last space.
MentionInsert mentionToken(const MentionCandidate &candidate);

// The styled stretches of a composer text: the mention ranges, then **bold**, __underline__,
// *italic*, ~~strike~~ (markers in the marker style) and <span style="font-size: Npx;">…</span>
// (tags in the marker style, the inside at N pixels, 18 when N is not a usable number).
QList<StyleRange> styleRanges(const QString &text, const QList<MentionRange> &mentions);

} // namespace kv::topics
