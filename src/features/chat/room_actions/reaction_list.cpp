/*
 * Groups a message's reactions into tabs and turns them into rows for the view. A reaction's emoji
 * string is the key that links the two: a tab's key passed to `reactionRows` selects the rows that
 * tab counted.
 */
#include "features/chat/room_actions/reaction_list.h"

#include <QHash>
#include <QVariantMap>

namespace kv {

QList<ReactionTab> reactionTabs(const QList<MessageReaction> &reactions)
{
    // The hash has no usable order, so first occurrences are noted apart. With an unknown key x
    // and a known key k, the list x, k, x gives "Tất cả" 3, k 1, x 2.
    QStringList order;
    QHash<QString, int> counts;
    for (const MessageReaction &r : reactions) {
        if (!counts.contains(r.emoji()))
            order << r.emoji();
        ++counts[r.emoji()];
    }
    QList<ReactionTab> tabs{{QString(), QStringLiteral("Tất cả"), false, int(reactions.size())}};
    for (const QString &key : reactionKeys())
        if (counts.contains(key))
            tabs.append({key, reactionGlyph(key), true, counts.value(key)});
    for (const QString &key : order)
        if (!reactionKeys().contains(key))
            tabs.append({key, reactionGlyph(key), true, counts.value(key)});
    return tabs;
}

QVariantList reactionRows(const QList<MessageReaction> &reactions, const QString &tabKey, const QString &myId)
{
    QVariantList rows;
    for (const MessageReaction &r : reactions) {
        if (!tabKey.isEmpty() && r.emoji() != tabKey)
            continue;
        const QString name = r.displayNameText().isEmpty() ? QStringLiteral("Người dùng") : r.displayNameText();
        // An empty `myId` marks no row as own, even one whose user id is empty too.
        rows << QVariantMap{{QStringLiteral("userId"), r.userId()},
                            {QStringLiteral("key"), r.emoji()},
                            {QStringLiteral("name"), name},
                            {QStringLiteral("avatarUrl"), r.avatarUrl().value_or(QString())},
                            {QStringLiteral("glyph"), reactionGlyph(r.emoji())},
                            {QStringLiteral("own"), !myId.isEmpty() && r.userId() == myId}};
    }
    return rows;
}

} // namespace kv
