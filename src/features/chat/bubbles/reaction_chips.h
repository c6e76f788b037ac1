#pragma once

#include "features/chat/models/message_reaction.h"

#include <QList>
#include <QString>
#include <QVariantList>

namespace kv {

// The chips under a bubble: one per reaction key in the order each key first occurs, with its glyph,
// count, whether the user is among the reactors, and the tooltip ("❤️  An, Bình").
struct ReactionChip
{
    QString key;
    QString glyph;
    int count = 0;
    bool mine = false;
    QString tooltip;
    bool operator==(const ReactionChip &) const = default;
};

QList<ReactionChip> reactionChips(const QList<MessageReaction> &reactions, const QString &myUserId);
// [{key, glyph, count, mine, tooltip}] for views.
QVariantList reactionChipsForView(const QList<ReactionChip> &chips);

} // namespace kv
