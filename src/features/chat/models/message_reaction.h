#pragma once

#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <optional>

namespace kv {

// One user's reaction to one message: a row of message_reactions with the reacting user's profile
// embedded. A user has at most one reaction per message.
class MessageReaction
{
    Q_GADGET
    Q_PROPERTY(QString userId READ userId CONSTANT)
    Q_PROPERTY(QString emoji READ emoji CONSTANT)
    Q_PROPERTY(QString glyph READ glyph CONSTANT)
    Q_PROPERTY(QString displayName READ displayNameText CONSTANT)
    Q_PROPERTY(QString avatarUrl READ avatarUrlText CONSTANT)

public:
    MessageReaction() = default;
    MessageReaction(QString userId, QString emoji, std::optional<QString> displayName = std::nullopt,
                    std::optional<QString> avatarUrl = std::nullopt);

    // None when message_id, user_id or emoji is missing or not text; the embedded profiles object
    // (display_name, avatar_url) is optional.
    static std::optional<MessageReaction> fromJson(const QJsonObject &json);
    // The same for an element of a message row's embedded message_reactions list, which carries no
    // message_id of its own.
    static std::optional<MessageReaction> fromEmbedded(const QJsonObject &json);
    // user_id, emoji and, when a name or avatar is known, the embedded profiles object.
    QJsonObject toJson() const;

    const QString &userId() const { return m_userId; }
    // The stored reaction key ("thumbs_up", ...).
    const QString &emoji() const { return m_emoji; }
    // The glyph shown for the key.
    QString glyph() const;
    const std::optional<QString> &displayName() const { return m_displayName; }
    const std::optional<QString> &avatarUrl() const { return m_avatarUrl; }
    QString displayNameText() const { return m_displayName.value_or(QString()); }
    QString avatarUrlText() const { return m_avatarUrl.value_or(QString()); }

    MessageReaction withEmoji(QString key) const;

    bool operator==(const MessageReaction &other) const = default;

private:
    QString m_userId;
    QString m_emoji;
    std::optional<QString> m_displayName;
    std::optional<QString> m_avatarUrl;
};

// The reaction keys stored in message_reactions.emoji, in display order.
const QStringList &reactionKeys();
// The glyph of a reaction key ("thumbs_up" → 👍; a key stored as one of those glyphs is itself). Any
// other key shows unknownReactionGlyph(): a member can store any text as a reaction, and that text is
// never drawn.
QString reactionGlyph(const QString &key);
QString unknownReactionGlyph();

// The reactions of one message gathered by key, as the bar under a bubble shows them.
class ReactionGroup
{
    Q_GADGET
    Q_PROPERTY(QString key MEMBER key CONSTANT)
    Q_PROPERTY(QString glyph MEMBER glyph CONSTANT)
    Q_PROPERTY(int count READ count CONSTANT)
    Q_PROPERTY(QStringList userIds MEMBER userIds CONSTANT)
    Q_PROPERTY(QStringList displayNames MEMBER displayNames CONSTANT)
    Q_PROPERTY(bool mine MEMBER mine CONSTANT)

public:
    QString key;
    QString glyph;
    QStringList userIds;      // in the order of the reactions
    QStringList displayNames; // the same order; "Người dùng" for a reaction without a name
    bool mine = false;        // the given user is among them

    int count() const { return int(userIds.size()); }
    bool operator==(const ReactionGroup &other) const = default;
};

// Groups in the order of reactionKeys(), then any other keys in order of first appearance; keys
// nobody used are left out.
QList<ReactionGroup> groupReactions(const QList<MessageReaction> &reactions, const QString &myUserId);

} // namespace kv

Q_DECLARE_METATYPE(kv::MessageReaction)
Q_DECLARE_METATYPE(kv::ReactionGroup)
