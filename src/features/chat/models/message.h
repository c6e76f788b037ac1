#pragma once

#include "models/file_metadata.h"
#include "features/chat/models/message_reaction.h"
#include "models/profile.h"
#include "features/chat/models/status_sticker.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace kv {

class Message;

// The select text of every full message query: the row with its sender and its reactions (each with
// the reacting user's profile) embedded.
extern const QString messageSelect;

// The quoted message as shown above a reply. Built from a loaded message or from a row of the reply
// look-up ("id, content, content_type, sender_id, profiles!messages_sender_id_fkey(display_name)").
class ReplyInfo
{
    Q_GADGET
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString content READ content CONSTANT)
    Q_PROPERTY(QString contentType READ contentType CONSTANT)
    Q_PROPERTY(QString displayName READ displayName CONSTANT)

public:
    ReplyInfo() = default;
    ReplyInfo(QString id, QString content, QString contentType, QString displayName);

    // content "" and content_type "text" when null or missing, the sender's display name "Người dùng"
    // when the embedded profile or its name is missing. None without a text id.
    static std::optional<ReplyInfo> fromQuotedRow(const QJsonObject &row);
    static ReplyInfo fromMessage(const Message &quoted);
    // id, content, content_type, display_name.
    QJsonObject toJson() const;

    const QString &id() const { return m_id; }
    const QString &content() const { return m_content; }
    const QString &contentType() const { return m_contentType; }
    const QString &displayName() const { return m_displayName; }

    bool operator==(const ReplyInfo &other) const = default;

private:
    QString m_id;
    QString m_content;
    QString m_contentType = QStringLiteral("text");
    QString m_displayName = Profile::kDefaultDisplayName;
};

// One chat message: a row of messages with its sender and reactions embedded, plus two fields that
// live only in the client: the quoted message (replyInfo) and the flag of the optimistic copy shown
// while a send is in flight (isPending). Immutable; change through the with…() copies.
class Message
{
    Q_GADGET
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString groupId READ groupId CONSTANT)
    Q_PROPERTY(QString senderId READ senderId CONSTANT)
    Q_PROPERTY(QString content READ content CONSTANT)
    Q_PROPERTY(QString contentType READ contentType CONSTANT)
    Q_PROPERTY(QVariantMap metadata READ metadataMap CONSTANT)
    Q_PROPERTY(QString replyTo READ replyToText CONSTANT)
    Q_PROPERTY(bool recalled READ recalled CONSTANT)
    Q_PROPERTY(bool pinned READ pinned CONSTANT)
    Q_PROPERTY(bool edited READ edited CONSTANT)
    Q_PROPERTY(QDateTime editedAt READ editedAtOrInvalid CONSTANT)
    Q_PROPERTY(QStringList hiddenFor READ hiddenFor CONSTANT)
    Q_PROPERTY(QDateTime createdAt READ createdAt CONSTANT)
    Q_PROPERTY(kv::MiniProfile sender READ sender CONSTANT)
    Q_PROPERTY(bool hasReplyInfo READ hasReplyInfo CONSTANT)
    Q_PROPERTY(kv::ReplyInfo replyInfo READ replyInfoOrEmpty CONSTANT)
    Q_PROPERTY(QList<kv::MessageReaction> reactions READ reactions CONSTANT)
    Q_PROPERTY(bool isPending READ isPending CONSTANT)
    Q_PROPERTY(bool isMultiImage READ isMultiImage CONSTANT)
    Q_PROPERTY(QString topicReplyTo READ topicReplyToText CONSTANT)

public:
    // content_type values.
    static inline const QString kTypeText = QStringLiteral("text");
    static inline const QString kTypeHtml = QStringLiteral("html");
    static inline const QString kTypeImage = QStringLiteral("image");
    static inline const QString kTypeVideo = QStringLiteral("video");
    static inline const QString kTypeFile = QStringLiteral("file");
    static inline const QString kTypeAudio = QStringLiteral("audio");
    static inline const QString kTypePoll = QStringLiteral("poll");
    static inline const QString kTypeSystem = QStringLiteral("system");
    static inline const QString kTypeTaskAction = QStringLiteral("task_action");
    // Metadata keys read and written by the chat data layer.
    static inline const QString kMetaFiles = QStringLiteral("files");
    static inline const QString kMetaCaption = QStringLiteral("caption");
    static inline const QString kMetaPollMessageId = QStringLiteral("poll_message_id");
    static inline const QString kMetaReplyComment = QStringLiteral("reply_comment");
    static inline const QString kMetaForwarded = QStringLiteral("forwarded");
    static inline const QString kMetaKind = QStringLiteral("kind");
    static inline const QString kMetaSticker = QStringLiteral("sticker");
    static inline const QString kPendingPrefix = QStringLiteral("pending_");

    Message() = default;

    // None when id, group_id or sender_id is missing or not text. Everything else is read leniently:
    // content "", content_type "text", metadata {} (also for a list or a text), flags false, no reply,
    // hidden_for with each element as text, edited_at none when it does not parse, created_at the
    // current time when missing or unparseable, the sender "Người dùng" when the profiles object is
    // missing or malformed, and reactions without the elements that are not reaction rows. The raw
    // created_at text is kept for page cursors: it has microseconds, the parsed time milliseconds.
    static std::optional<Message> fromJson(const QJsonObject &row);
    // The row form read by fromJson (created_at as its raw text), without the client-only fields.
    QJsonObject toJson() const;

    // The optimistic copy of a message being sent: a fresh pending id, created now (process clock),
    // not recalled, pinned or edited, no reactions.
    static Message pending(const QString &groupId, const QString &senderId, const MiniProfile &sender,
                           const QString &content, const QString &contentType, const QJsonObject &metadata,
                           const std::optional<QString> &replyTo, const std::optional<ReplyInfo> &replyInfo);
    // "pending_", the epoch milliseconds, "_" and a number that grows with each call of the process, so
    // that two sends in the same millisecond never share an id.
    static QString newPendingId();
    static bool isPendingId(const QString &id) { return id.startsWith(kPendingPrefix); }

    const QString &id() const { return m_id; }
    const QString &groupId() const { return m_groupId; }
    const QString &senderId() const { return m_senderId; }
    const QString &content() const { return m_content; }
    const QString &contentType() const { return m_contentType; }
    const QJsonObject &metadata() const { return m_metadata; }
    const std::optional<QString> &replyTo() const { return m_replyTo; }
    bool recalled() const { return m_recalled; }
    bool pinned() const { return m_pinned; }
    bool edited() const { return m_edited; }
    const std::optional<QDateTime> &editedAt() const { return m_editedAt; }
    const QStringList &hiddenFor() const { return m_hiddenFor; }
    // Local time, to the millisecond.
    const QDateTime &createdAt() const { return m_createdAt; }
    // createdAt as epoch milliseconds, kept from parsing (a local QDateTime converts on every call).
    qint64 createdAtMs() const { return m_createdAtMs; }
    // created_at exactly as the backend sent it (microseconds kept); for page cursors and filters.
    const QString &createdAtRaw() const { return m_createdAtRaw; }
    const MiniProfile &sender() const { return m_sender; }
    const std::optional<ReplyInfo> &replyInfo() const { return m_replyInfo; }
    const QList<MessageReaction> &reactions() const { return m_reactions; }
    bool isPending() const { return m_isPending; }

    // An "image" message whose metadata.files is a list (an album).
    bool isMultiImage() const;
    // The album's files, element by element; none unless multi-image.
    std::optional<QList<FileMetadata>> files() const;
    // The single attachment of an "image", "video", "file" or "audio" message: its whole metadata;
    // none for empty metadata, an album or another content type.
    std::optional<FileMetadata> file() const;
    // metadata.reply_comment when it is a non-empty text.
    std::optional<QString> topicReplyTo() const;
    // The status sticker of a sticker message (metadata kind "sticker" and a known key).
    std::optional<StatusSticker> statusSticker() const;
    // The reactions gathered by key for display.
    QList<ReactionGroup> reactionGroups(const QString &myUserId) const { return groupReactions(m_reactions, myUserId); }
    // The reaction of that user, if any.
    std::optional<MessageReaction> reactionOf(const QString &userId) const;

    // Copy-with: each returns a copy with one field replaced. id, groupId, senderId, replyTo,
    // hiddenFor, createdAt and isPending never change.
    Message withContent(QString v) const;
    Message withContentType(QString v) const;
    Message withMetadata(QJsonObject v) const;
    Message withRecalled(bool v) const;
    Message withPinned(bool v) const;
    Message withEdited(bool v) const;
    Message withEditedAt(QDateTime v) const;
    Message withSender(MiniProfile v) const;
    Message withReplyInfo(ReplyInfo v) const;
    Message withReactions(QList<MessageReaction> v) const;

    QVariantMap metadataMap() const { return m_metadata.toVariantMap(); }
    QString replyToText() const { return m_replyTo.value_or(QString()); }
    QDateTime editedAtOrInvalid() const { return m_editedAt.value_or(QDateTime()); }
    bool hasReplyInfo() const { return m_replyInfo.has_value(); }
    ReplyInfo replyInfoOrEmpty() const { return m_replyInfo.value_or(ReplyInfo()); }
    QString topicReplyToText() const { return topicReplyTo().value_or(QString()); }

    bool operator==(const Message &other) const = default;

private:
    QString m_id;
    QString m_groupId;
    QString m_senderId;
    QString m_content;
    QString m_contentType = kTypeText;
    QJsonObject m_metadata;
    std::optional<QString> m_replyTo;
    bool m_recalled = false;
    bool m_pinned = false;
    bool m_edited = false;
    std::optional<QDateTime> m_editedAt;
    QStringList m_hiddenFor;
    QDateTime m_createdAt;
    qint64 m_createdAtMs = 0;
    QString m_createdAtRaw;
    MiniProfile m_sender;
    std::optional<ReplyInfo> m_replyInfo;
    QList<MessageReaction> m_reactions;
    bool m_isPending = false;
};

} // namespace kv

Q_DECLARE_METATYPE(kv::ReplyInfo)
Q_DECLARE_METATYPE(kv::Message)
