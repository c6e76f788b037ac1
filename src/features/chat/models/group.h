#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace kv {

// One row of groups. Types: "normal" (group chat), "dm" (direct chat of two people), "topic" (topic
// channel), "bot" (notification channel), "announcement" (internal announcement channel).
class Group
{
    Q_GADGET
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString description READ descriptionText CONSTANT)
    Q_PROPERTY(QString avatarUrl READ avatarUrlText CONSTANT)
    Q_PROPERTY(QString type READ type CONSTANT)
    Q_PROPERTY(QString createdBy READ createdBy CONSTANT)
    Q_PROPERTY(QDateTime createdAt READ createdAtOrInvalid CONSTANT)

public:
    Group() = default;

    // None when id is missing or not text. name "Nhóm", type "normal" and created_by "" when missing
    // or not text; an unreadable created_at is no time.
    static std::optional<Group> fromJson(const QJsonObject &json);
    QJsonObject toJson() const;

    const QString &id() const { return m_id; }
    const QString &name() const { return m_name; }
    const std::optional<QString> &description() const { return m_description; }
    const std::optional<QString> &avatarUrl() const { return m_avatarUrl; }
    const QString &type() const { return m_type; }
    const QString &createdBy() const { return m_createdBy; }
    const std::optional<QDateTime> &createdAt() const { return m_createdAt; }
    QString descriptionText() const { return m_description.value_or(QString()); }
    QString avatarUrlText() const { return m_avatarUrl.value_or(QString()); }
    QDateTime createdAtOrInvalid() const { return m_createdAt.value_or(QDateTime()); }

    Group withName(QString name) const;
    Group withDescription(std::optional<QString> description) const;
    Group withAvatarUrl(std::optional<QString> avatarUrl) const;

    bool operator==(const Group &other) const = default;

private:
    QString m_id;
    QString m_name = QStringLiteral("Nhóm");
    std::optional<QString> m_description;
    std::optional<QString> m_avatarUrl;
    QString m_type = QStringLiteral("normal");
    QString m_createdBy;
    std::optional<QDateTime> m_createdAt;
};

// One message reduced to what a row of the chat list shows.
class MessagePreview
{
    Q_GADGET
    Q_PROPERTY(QString id READ idText CONSTANT)
    Q_PROPERTY(QString content READ contentText CONSTANT)
    Q_PROPERTY(QString contentType READ contentTypeText CONSTANT)
    Q_PROPERTY(QString senderName READ senderNameText CONSTANT)
    Q_PROPERTY(QString senderId READ senderIdText CONSTANT)
    Q_PROPERTY(bool recalled READ recalled CONSTANT)
    Q_PROPERTY(QVariantMap metadata READ metadataMap CONSTANT)

public:
    MessagePreview() = default;
    MessagePreview(std::optional<QString> id, std::optional<QString> content, std::optional<QString> contentType,
                   std::optional<QString> senderName, std::optional<QString> senderId, bool recalled,
                   std::optional<QJsonObject> metadata);

    // Keys id, content, content_type, sender_name, sender_id, recalled, metadata; every one optional.
    static MessagePreview fromJson(const QJsonObject &json);
    QJsonObject toJson() const;

    const std::optional<QString> &id() const { return m_id; }
    const std::optional<QString> &content() const { return m_content; }
    const std::optional<QString> &contentType() const { return m_contentType; }
    const std::optional<QString> &senderName() const { return m_senderName; }
    const std::optional<QString> &senderId() const { return m_senderId; }
    bool recalled() const { return m_recalled; }
    const std::optional<QJsonObject> &metadata() const { return m_metadata; }

    QString idText() const { return m_id.value_or(QString()); }
    QString contentText() const { return m_content.value_or(QString()); }
    QString contentTypeText() const { return m_contentType.value_or(QString()); }
    QString senderNameText() const { return m_senderName.value_or(QString()); }
    QString senderIdText() const { return m_senderId.value_or(QString()); }
    QVariantMap metadataMap() const { return m_metadata ? m_metadata->toVariantMap() : QVariantMap(); }

    MessagePreview withContent(QString content) const;
    MessagePreview withContentType(QString contentType) const;
    MessagePreview withRecalled(bool recalled) const;
    // None clears the metadata.
    MessagePreview withMetadata(std::optional<QJsonObject> metadata) const;

    bool operator==(const MessagePreview &other) const = default;

private:
    std::optional<QString> m_id;
    std::optional<QString> m_content;
    std::optional<QString> m_contentType;
    std::optional<QString> m_senderName;
    std::optional<QString> m_senderId;
    bool m_recalled = false;
    std::optional<QJsonObject> m_metadata;
};

// The user's own settings on one group: the columns of their group_members row that the list shows.
struct GroupMemberSettings
{
    QString groupId;
    bool muted = false;
    std::optional<QDateTime> mutedUntil;
    bool pinned = false;
    std::optional<QDateTime> pinnedAt;
    std::optional<QString> tagId;

    // From a row selected as "group_id, muted, muted_until, pinned, pinned_at, tag_id"; none without a
    // text group_id. Null flags read as false.
    static std::optional<GroupMemberSettings> fromJson(const QJsonObject &json);

    bool operator==(const GroupMemberSettings &other) const = default;
};

// One entry of the user's group list: the group with its last message, unread count, the user's mute,
// pin and tag, the newest topic post, the other person of a direct chat and who saw the user's last
// message. Immutable: every change builds a new entry.
class GroupWithPreview
{
    Q_GADGET
    Q_PROPERTY(kv::Group group READ group CONSTANT)
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString type READ type CONSTANT)
    Q_PROPERTY(QString displayName READ displayName CONSTANT)
    Q_PROPERTY(QString displayAvatar READ displayAvatarText CONSTANT)
    Q_PROPERTY(QString lastMessageContent READ lastMessageContentText CONSTANT)
    Q_PROPERTY(QString lastMessageContentType READ lastMessageContentTypeText CONSTANT)
    Q_PROPERTY(QDateTime lastMessageAt READ lastMessageAtOrInvalid CONSTANT)
    Q_PROPERTY(QString lastMessageSender READ lastMessageSenderText CONSTANT)
    Q_PROPERTY(QString lastMessageSenderId READ lastMessageSenderIdText CONSTANT)
    Q_PROPERTY(bool lastMessageRecalled READ lastMessageRecalled CONSTANT)
    Q_PROPERTY(qint64 unreadCount READ unreadCount CONSTANT)
    Q_PROPERTY(bool muted READ muted CONSTANT)
    Q_PROPERTY(bool pinned READ pinned CONSTANT)
    Q_PROPERTY(QString tagId READ tagIdText CONSTANT)
    Q_PROPERTY(QString dmPeerId READ dmPeerIdText CONSTANT)
    Q_PROPERTY(QString dmPeerName READ dmPeerNameText CONSTANT)
    Q_PROPERTY(QString dmPeerAvatarUrl READ dmPeerAvatarUrlText CONSTANT)
    Q_PROPERTY(QDateTime dmPeerLastReadAt READ dmPeerLastReadAtOrInvalid CONSTANT)
    Q_PROPERTY(QStringList seenBy READ seenBy CONSTANT)
    Q_PROPERTY(bool isDm READ isDm CONSTANT)
    Q_PROPERTY(bool isTopicGroup READ isTopicGroup CONSTANT)
    Q_PROPERTY(bool isEmptyDm READ isEmptyDm CONSTANT)
    Q_PROPERTY(kv::MessagePreview previewSource READ previewSource CONSTANT)
    Q_PROPERTY(QDateTime sortTime READ sortTime CONSTANT)

public:
    // Every field, for building an entry whole.
    struct Data
    {
        Group group;
        std::optional<QString> lastMessageContent;
        std::optional<QString> lastMessageContentType;
        std::optional<QDateTime> lastMessageAt;
        std::optional<QString> lastMessageSender;
        std::optional<QString> lastMessageSenderId;
        bool lastMessageRecalled = false;
        std::optional<QString> lastMessageId;
        std::optional<QJsonObject> lastMessageMetadata;
        qint64 unreadCount = 0;
        bool muted = false;
        std::optional<QDateTime> mutedUntil;
        bool pinned = false;
        std::optional<QDateTime> pinnedAt;
        std::optional<QString> tagId;
        std::optional<MessagePreview> topicPost;
        std::optional<QString> dmPeerId;
        std::optional<QString> dmPeerName;
        std::optional<QString> dmPeerAvatarUrl;
        std::optional<QDateTime> dmPeerLastReadAt;
        QStringList seenBy;

        bool operator==(const Data &other) const = default;
    };

    GroupWithPreview() = default;
    explicit GroupWithPreview(Data data);

    // One entry of a full load: the group, its object of the get_groups_preview answer (empty when the
    // answer had none or the call failed), the user's settings on it and, for a direct chat, the other
    // member's group_members row with profiles(display_name, avatar_url) embedded (empty when none).
    // With viewingChat the unread count is 0 whatever the answer says. The last message id stays none:
    // the answer does not carry it.
    static GroupWithPreview fromLoad(const Group &group, const QJsonObject &preview,
                                     const GroupMemberSettings &settings, const QJsonObject &peerRow,
                                     bool viewingChat);

    // The entry as one JSON object (for window channels and caches): "group" holds the group row, the
    // last message keys are those of the preview answer plus "last_message_id", then the settings
    // columns, "topic_post", the "dm_peer_…" keys and "seen_by". None without a readable group.
    static std::optional<GroupWithPreview> fromJson(const QJsonObject &json);
    QJsonObject toJson() const;

    const Data &data() const { return d; }
    const Group &group() const { return d.group; }
    const QString &id() const { return d.group.id(); }
    const QString &type() const { return d.group.type(); }
    const std::optional<QString> &lastMessageContent() const { return d.lastMessageContent; }
    const std::optional<QString> &lastMessageContentType() const { return d.lastMessageContentType; }
    const std::optional<QDateTime> &lastMessageAt() const { return d.lastMessageAt; }
    const std::optional<QString> &lastMessageSender() const { return d.lastMessageSender; }
    const std::optional<QString> &lastMessageSenderId() const { return d.lastMessageSenderId; }
    bool lastMessageRecalled() const { return d.lastMessageRecalled; }
    const std::optional<QString> &lastMessageId() const { return d.lastMessageId; }
    const std::optional<QJsonObject> &lastMessageMetadata() const { return d.lastMessageMetadata; }
    qint64 unreadCount() const { return d.unreadCount; }
    bool muted() const { return d.muted; }
    const std::optional<QDateTime> &mutedUntil() const { return d.mutedUntil; }
    bool pinned() const { return d.pinned; }
    const std::optional<QDateTime> &pinnedAt() const { return d.pinnedAt; }
    const std::optional<QString> &tagId() const { return d.tagId; }
    const std::optional<MessagePreview> &topicPost() const { return d.topicPost; }
    const std::optional<QString> &dmPeerId() const { return d.dmPeerId; }
    const std::optional<QString> &dmPeerName() const { return d.dmPeerName; }
    const std::optional<QString> &dmPeerAvatarUrl() const { return d.dmPeerAvatarUrl; }
    const std::optional<QDateTime> &dmPeerLastReadAt() const { return d.dmPeerLastReadAt; }
    const QStringList &seenBy() const { return d.seenBy; }

    bool isDm() const;
    bool isTopicGroup() const;
    // A direct chat without any message yet.
    bool isEmptyDm() const;
    // The peer's name ("Tin nhắn riêng" when none) for a direct chat, else the group's name.
    QString displayName() const;
    // The peer's avatar for a direct chat, else the group's.
    std::optional<QString> displayAvatar() const;
    // Muted, and the mute has no end or ends after now (process clock).
    Q_INVOKABLE bool isMuted() const;
    // The topic post of a topic group that has one, else the last message.
    MessagePreview previewSource() const;
    // The last message's time, else the group's creation, else the epoch (local time).
    QDateTime sortTime() const;

    // The list order: a pinned entry before an unpinned one; of two pinned entries that both have a
    // pin time, the later pinned first; otherwise the later sortTime first. Negative when a comes
    // first, positive when b does, 0 when neither. This order is not transitive when a pinned entry
    // lacks its pin time, so sort with sortForList (a stable merge sort) rather than std::sort, which
    // may read out of bounds with such a comparator.
    static int compareForList(const GroupWithPreview &a, const GroupWithPreview &b);
    static void sortForList(QList<GroupWithPreview> &list);

    // Copy-with: each returns a copy with one field set.
    GroupWithPreview withLastMessageContent(QString v) const;
    GroupWithPreview withLastMessageContentType(QString v) const;
    GroupWithPreview withLastMessageRecalled(bool v) const;
    GroupWithPreview withMuted(bool v) const;
    GroupWithPreview withPinned(bool v) const;
    GroupWithPreview withSeenBy(QStringList v) const;
    // A negative count is stored as 0.
    GroupWithPreview withUnreadCount(qint64 v) const;
    // These take an optional value: none clears the field.
    GroupWithPreview withDmPeerLastReadAt(std::optional<QDateTime> v) const;
    GroupWithPreview withLastMessageId(std::optional<QString> v) const;
    GroupWithPreview withLastMessageMetadata(std::optional<QJsonObject> v) const;
    GroupWithPreview withMutedUntil(std::optional<QDateTime> v) const;
    GroupWithPreview withPinnedAt(std::optional<QDateTime> v) const;
    GroupWithPreview withTagId(std::optional<QString> v) const;
    GroupWithPreview withTopicPost(std::optional<MessagePreview> v) const;

    QString displayAvatarText() const { return displayAvatar().value_or(QString()); }
    QString lastMessageContentText() const { return d.lastMessageContent.value_or(QString()); }
    QString lastMessageContentTypeText() const { return d.lastMessageContentType.value_or(QString()); }
    QDateTime lastMessageAtOrInvalid() const { return d.lastMessageAt.value_or(QDateTime()); }
    QString lastMessageSenderText() const { return d.lastMessageSender.value_or(QString()); }
    QString lastMessageSenderIdText() const { return d.lastMessageSenderId.value_or(QString()); }
    QString tagIdText() const { return d.tagId.value_or(QString()); }
    QString dmPeerIdText() const { return d.dmPeerId.value_or(QString()); }
    QString dmPeerNameText() const { return d.dmPeerName.value_or(QString()); }
    QString dmPeerAvatarUrlText() const { return d.dmPeerAvatarUrl.value_or(QString()); }
    QDateTime dmPeerLastReadAtOrInvalid() const { return d.dmPeerLastReadAt.value_or(QDateTime()); }

    bool operator==(const GroupWithPreview &other) const = default;

private:
    Data d;
};

} // namespace kv

Q_DECLARE_METATYPE(kv::Group)
Q_DECLARE_METATYPE(kv::MessagePreview)
Q_DECLARE_METATYPE(kv::GroupWithPreview)
