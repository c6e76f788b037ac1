#include "features/chat/bubbles/reaction_chips.h"

#include <QVariantMap>

namespace kv {

QList<ReactionChip> reactionChips(const QList<MessageReaction> &reactions, const QString &myUserId)
{
    QList<ReactionChip> chips;
    QList<QStringList> names;
    for (const MessageReaction &r : reactions) {
        qsizetype at = -1;
        for (qsizetype i = 0; i < chips.size(); ++i) {
            if (chips[i].key == r.emoji()) {
                at = i;
                break;
            }
        }
        if (at < 0) {
            ReactionChip chip;
            chip.key = r.emoji();
            chip.glyph = reactionGlyph(r.emoji());
            chips.append(chip);
            names.append(QStringList());
            at = chips.size() - 1;
        }
        ++chips[at].count;
        if (!myUserId.isEmpty() && r.userId() == myUserId)
            chips[at].mine = true;
        const QString name = r.displayNameText();
        names[at].append(name.isEmpty() ? QStringLiteral("Người dùng") : name);
    }
    for (qsizetype i = 0; i < chips.size(); ++i)
        chips[i].tooltip = chips[i].glyph + QStringLiteral("  ") + names[i].join(QStringLiteral(", "));
    return chips;
}

QVariantList reactionChipsForView(const QList<ReactionChip> &chips)
{
    QVariantList out;
    out.reserve(chips.size());
    for (const ReactionChip &c : chips) {
        out.append(QVariantMap{{QStringLiteral("key"), c.key},
                               {QStringLiteral("glyph"), c.glyph},
                               {QStringLiteral("count"), c.count},
                               {QStringLiteral("mine"), c.mine},
                               {QStringLiteral("tooltip"), c.tooltip}});
    }
    return out;
}

} // namespace kv
