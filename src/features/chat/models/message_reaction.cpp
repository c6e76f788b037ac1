/*
 * Parses reaction rows from JSON, writes them back, and gathers the reactions of one message into
 * groups for display. Both parsers end in fromEmbedded, and groupReactions takes the parsed rows
 * and asks reactionGlyph what to draw for each key. The key list, the glyph look-up and the group
 * order all read one fixed table, so they stay in step.
 */
#include "features/chat/models/message_reaction.h"

#include "models/json_fields.h"

#include <QHash>

namespace kv {

namespace {

// Two parallel lists: glyphs[i] belongs to keys[i]. They must keep the same length and order,
// because a position found in one is used to index the other.
struct ReactionTable
{
    QStringList keys;
    QStringList glyphs;
};

const ReactionTable &table()
{
    // Built on the first call and kept until the process ends, which is why reactionKeys() can
    // return a reference into it.
    static const ReactionTable t{
        {QStringLiteral("thumbs_up"), QStringLiteral("heart"), QStringLiteral("laugh"), QStringLiteral("wow"),
         QStringLiteral("sad"), QStringLiteral("angry")},
        {QStringLiteral("👍"), QStringLiteral("❤️"), QStringLiteral("😂"), QStringLiteral("😮"),
         QStringLiteral("😢"), QStringLiteral("😡")},
    };
    return t;
}

} // namespace

MessageReaction::MessageReaction(QString userId, QString emoji, std::optional<QString> displayName,
                                 std::optional<QString> avatarUrl)
    : m_userId(std::move(userId)), m_emoji(std::move(emoji)), m_displayName(std::move(displayName)),
      m_avatarUrl(std::move(avatarUrl))
{
}

std::optional<MessageReaction> MessageReaction::fromJson(const QJsonObject &json)
{
    if (!json.value(QLatin1String("message_id")).isString())
        return std::nullopt;
    return fromEmbedded(json);
}

std::optional<MessageReaction> MessageReaction::fromEmbedded(const QJsonObject &json)
{
    const QJsonValue user = json.value(QLatin1String("user_id"));
    const QJsonValue emoji = json.value(QLatin1String("emoji"));
    if (!user.isString() || !emoji.isString())
        return std::nullopt;
    // A missing or non-object profiles value becomes an empty object here, so the reaction is kept
    // without name and avatar.
    const QJsonObject profile = json.value(QLatin1String("profiles")).toObject();
    return MessageReaction(user.toString(), emoji.toString(),
                           json::optText(profile.value(QLatin1String("display_name"))),
                           json::optText(profile.value(QLatin1String("avatar_url"))));
}

// No message_id is written, so the result can be read back by fromEmbedded but is refused by
// fromJson.
QJsonObject MessageReaction::toJson() const
{
    QJsonObject o;
    o.insert(QLatin1String("user_id"), m_userId);
    o.insert(QLatin1String("emoji"), m_emoji);
    if (m_displayName || m_avatarUrl) {
        QJsonObject profile;
        profile.insert(QLatin1String("display_name"), json::optionalValue(m_displayName));
        profile.insert(QLatin1String("avatar_url"), json::optionalValue(m_avatarUrl));
        o.insert(QLatin1String("profiles"), profile);
    }
    return o;
}

QString MessageReaction::glyph() const
{
    return reactionGlyph(m_emoji);
}

MessageReaction MessageReaction::withEmoji(QString key) const
{
    MessageReaction c = *this;
    c.m_emoji = std::move(key);
    return c;
}

const QStringList &reactionKeys()
{
    return table().keys;
}

QString reactionGlyph(const QString &key)
{
    const qsizetype i = table().keys.indexOf(key);
    if (i >= 0)
        return table().glyphs.at(i);
    return table().glyphs.contains(key) ? key : unknownReactionGlyph();
}

QString unknownReactionGlyph()
{
    return QStringLiteral("\u2754"); // white question mark
}

QList<ReactionGroup> groupReactions(const QList<MessageReaction> &reactions, const QString &myUserId)
{
    // One empty slot per table key, so a key's table index is also its slot and the display order
    // needs no sorting.
    QList<ReactionGroup> known(table().keys.size());
    QList<ReactionGroup> others;
    QHash<QString, qsizetype> otherIndex; // key → its place in `others`
    for (const MessageReaction &r : reactions) {
        ReactionGroup *g = nullptr;
        const qsizetype i = table().keys.indexOf(r.emoji());
        if (i >= 0) {
            g = &known[i];
        } else {
            const auto it = otherIndex.constFind(r.emoji());
            if (it != otherIndex.cend()) {
                g = &others[*it];
            } else {
                // The size before the append is the index the new group is about to get.
                otherIndex.insert(r.emoji(), others.size());
                g = &others.emplace_back();
            }
        }
        if (g->key.isEmpty()) {
            g->key = r.emoji();
            g->glyph = reactionGlyph(r.emoji());
        }
        g->userIds.append(r.userId());
        g->displayNames.append(r.displayName().value_or(QStringLiteral("Người dùng")));
        // An empty myUserId matches nobody, not even a reaction whose own user id is empty.
        g->mine = g->mine || (!myUserId.isEmpty() && r.userId() == myUserId);
    }
    // Reactions heart, x, thumbs_up, heart come out as thumbs_up (1), heart (2), x (1).
    QList<ReactionGroup> out;
    for (ReactionGroup &g : known)
        if (!g.userIds.isEmpty())
            out.append(std::move(g));
    out.append(others);
    return out;
}

} // namespace kv
