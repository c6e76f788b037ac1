#pragma once

#include "features/chat/models/message_reaction.h"

#include <QList>
#include <QString>
#include <QVariantList>

namespace kv {

// One tab of the reaction list: "Tất cả" (empty key) or one reaction key with its count.
struct ReactionTab
{
    QString key;   // "" for "Tất cả"
    QString label; // "Tất cả" or the key's glyph (the placeholder for keys outside the known set)
    bool glyph = false;
    int count = 0;
    bool operator==(const ReactionTab &) const = default;
};

// "Tất cả" with every reaction, then the known keys in their display order, then other keys in order
// of first occurrence.
QList<ReactionTab> reactionTabs(const QList<MessageReaction> &reactions);

// The rows of a tab ("" for all), in list order: [{userId, name, avatarUrl, glyph, own}].
QVariantList reactionRows(const QList<MessageReaction> &reactions, const QString &tabKey, const QString &myId);

} // namespace kv
