/*
 * Turns message rows into Message values and back, builds the local messages shown before the
 * server has a row for them, and reads attachments, stickers and reactions out of a loaded
 * message. fromJson and toJson use the same row keys, so a message can be written out and read
 * again, but the pending mark and the reply quote are not written and do not survive that trip.
 * Changes go through the with... functions, which return an altered copy. Times come from the
 * shared clock(), and the one mutable global here is the counter behind pending ids.
 */
#include "features/chat/models/message.h"

#include "models/json_fields.h"
#include "models/wire_time.h"
#include "utils/clock.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>

#include <atomic>

namespace kv {

// The name after "!" picks the foreign key to follow; the embedded object still arrives under
// "profiles". That key and "message_reactions" are the ones Message::fromJson reads, so change
// both places together.
const QString messageSelect = QStringLiteral(
    "*, profiles!messages_sender_id_fkey(display_name, avatar_url, role), "
    "message_reactions(emoji, user_id, profiles(display_name, avatar_url))");

namespace {

// hidden_for holds user ids; anything else in it is kept in its text form.
QString elementText(const QJsonValue &v)
{
    // Numbers use the shortest digits that read back to the same double, so 12.0 becomes "12".
    // Arrays and objects become compact JSON, and the default branch covers null.
    switch (v.type()) {
    case QJsonValue::String:
        return v.toString();
    case QJsonValue::Double:
        return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QJsonValue::Bool:
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
    default:
        return QStringLiteral("null");
    }
}

bool isAttachmentType(const QString &type)
{
    // Message::file() reads metadata as a file description only for these types.
    return type == Message::kTypeImage || type == Message::kTypeVideo || type == Message::kTypeFile
           || type == Message::kTypeAudio;
}

// Shared by all threads and starts again at 0 with each process, which is why newPendingId adds
// the time as well.
std::atomic<quint64> g_pendingCounter{0};

} // namespace

// ---- ReplyInfo

ReplyInfo::ReplyInfo(QString id, QString content, QString contentType, QString displayName)
    : m_id(std::move(id)), m_content(std::move(content)), m_contentType(std::move(contentType)),
      m_displayName(std::move(displayName))
{
}

std::optional<ReplyInfo> ReplyInfo::fromQuotedRow(const QJsonObject &row)
{
    // Only the id is required. A missing or null profile becomes an empty object, so the lookup of
    // display_name below finds nothing and has the default name to fall back on.
    const QJsonValue id = row.value(QLatin1String("id"));
    if (!id.isString())
        return std::nullopt;
    const QJsonObject profile = row.value(QLatin1String("profiles")).toObject();
    return ReplyInfo(id.toString(), json::text(row.value(QLatin1String("content"))),
                     json::text(row.value(QLatin1String("content_type")), Message::kTypeText),
                     json::text(profile.value(QLatin1String("display_name")), Profile::kDefaultDisplayName));
}

ReplyInfo ReplyInfo::fromMessage(const Message &quoted)
{
    // Builds the quote from a message already in memory, taking the name from its sender.
    return ReplyInfo(quoted.id(), quoted.content(), quoted.contentType(), quoted.sender().displayName());
}

QJsonObject ReplyInfo::toJson() const
{
    // display_name sits at the top level here, while fromQuotedRow looks for it inside "profiles",
    // so this object is not a quoted row.
    QJsonObject o;
    o.insert(QLatin1String("id"), m_id);
    o.insert(QLatin1String("content"), m_content);
    o.insert(QLatin1String("content_type"), m_contentType);
    o.insert(QLatin1String("display_name"), m_displayName);
    return o;
}

// ---- Message

std::optional<Message> Message::fromJson(const QJsonObject &row)
{
    // A message needs all three ids as text; any other type or a missing key rejects the whole
    // row. The remaining columns never cause a rejection.
    const QJsonValue id = row.value(QLatin1String("id"));
    const QJsonValue groupId = row.value(QLatin1String("group_id"));
    const QJsonValue senderId = row.value(QLatin1String("sender_id"));
    if (!id.isString() || !groupId.isString() || !senderId.isString())
        return std::nullopt;

    Message m;
    m.m_id = id.toString();
    m.m_groupId = groupId.toString();
    m.m_senderId = senderId.toString();
    m.m_content = json::text(row.value(QLatin1String("content")));
    m.m_contentType = json::text(row.value(QLatin1String("content_type")), kTypeText);
    // Metadata that is not an object becomes an empty one, which file() reports as no attachment.
    m.m_metadata = row.value(QLatin1String("metadata")).toObject();
    m.m_replyTo = json::optText(row.value(QLatin1String("reply_to")));
    m.m_recalled = json::flag(row.value(QLatin1String("recalled")));
    m.m_pinned = json::flag(row.value(QLatin1String("pinned")));
    m.m_edited = json::flag(row.value(QLatin1String("edited")));
    m.m_editedAt = parseWireTime(row.value(QLatin1String("edited_at")));

    const QJsonArray hidden = row.value(QLatin1String("hidden_for")).toArray();
    m.m_hiddenFor.reserve(hidden.size());
    for (const QJsonValue &v : hidden)
        m.m_hiddenFor.append(elementText(v));

    // The time is kept in three forms: a QDateTime, the text exactly as received, which toJson
    // writes back unchanged, and epoch milliseconds. The milliseconds are taken from the text
    // first and from the QDateTime only when that gives none.
    const QJsonValue created = row.value(QLatin1String("created_at"));
    if (std::optional<QDateTime> at = parseWireTime(created)) {
        m.m_createdAt = std::move(*at);
        m.m_createdAtRaw = created.toString();
        m.m_createdAtMs = wireTimeEpochMs(m.m_createdAtRaw).value_or(m.m_createdAt.toMSecsSinceEpoch());
    } else {
        // Without a readable time the message counts as created now. One clock reading feeds all
        // three forms so that they agree.
        const QDateTime now = clock().now();
        m.m_createdAt = now.toLocalTime();
        m.m_createdAtMs = now.toMSecsSinceEpoch();
        m.m_createdAtRaw = wireTimeText(now);
    }

    // When the profile cannot be read the message is still accepted and keeps its default sender.
    if (Result<MiniProfile> sender = MiniProfile::fromJson(row.value(QLatin1String("profiles"))))
        m.m_sender = std::move(sender).value();

    const QJsonArray reactions = row.value(QLatin1String("message_reactions")).toArray();
    m.m_reactions.reserve(reactions.size());
    // Elements that are not objects or cannot be read are dropped one by one; the others keep
    // their order.
    for (const QJsonValue &v : reactions) {
        if (!v.isObject())
            continue;
        // The element stands for a reaction row of this message: it is read as that row with message_id
        // set to this message's id, without copying the object to add the key.
        if (std::optional<MessageReaction> reaction = MessageReaction::fromEmbedded(v.toObject()))
            m.m_reactions.append(std::move(*reaction));
    }
    return m;
}

QJsonObject Message::toJson() const
{
    QJsonArray hidden = QJsonArray::fromStringList(m_hiddenFor);
    QJsonArray reactions;
    for (const MessageReaction &r : m_reactions)
        reactions.append(r.toJson());
    QJsonObject o;
    o.insert(QLatin1String("id"), m_id);
    o.insert(QLatin1String("group_id"), m_groupId);
    o.insert(QLatin1String("sender_id"), m_senderId);
    o.insert(QLatin1String("content"), m_content);
    o.insert(QLatin1String("content_type"), m_contentType);
    o.insert(QLatin1String("metadata"), m_metadata);
    o.insert(QLatin1String("reply_to"), json::optionalValue(m_replyTo));
    o.insert(QLatin1String("recalled"), m_recalled);
    o.insert(QLatin1String("pinned"), m_pinned);
    o.insert(QLatin1String("edited"), m_edited);
    // No edit time is written as null, so the key is present in either case.
    o.insert(QLatin1String("edited_at"), m_editedAt ? QJsonValue(wireTimeText(*m_editedAt)) : QJsonValue());
    o.insert(QLatin1String("hidden_for"), hidden);
    o.insert(QLatin1String("created_at"), m_createdAtRaw);
    o.insert(QLatin1String("profiles"), m_sender.toJson());
    o.insert(QLatin1String("message_reactions"), reactions);
    return o;
}

Message Message::pending(const QString &groupId, const QString &senderId, const MiniProfile &sender,
                         const QString &content, const QString &contentType, const QJsonObject &metadata,
                         const std::optional<QString> &replyTo, const std::optional<ReplyInfo> &replyInfo)
{
    // This reading sets the creation time in all its forms. newPendingId reads the clock again, so
    // the milliseconds inside the id may differ slightly from m_createdAtMs.
    const QDateTime now = clock().now();
    Message m;
    m.m_id = newPendingId();
    m.m_groupId = groupId;
    m.m_senderId = senderId;
    m.m_content = content;
    m.m_contentType = contentType;
    m.m_metadata = metadata;
    m.m_replyTo = replyTo;
    m.m_createdAt = now.toLocalTime();
    m.m_createdAtMs = now.toMSecsSinceEpoch();
    m.m_createdAtRaw = wireTimeText(now);
    m.m_sender = sender;
    m.m_replyInfo = replyInfo;
    // Set here and not by fromJson, so a message read from a row does not get the mark from it.
    m.m_isPending = true;
    return m;
}

QString Message::newPendingId()
{
    // fetch_add returns the old value, hence the + 1. Relaxed order is enough because only the
    // uniqueness of the number matters. The third call, at clock time 1700000000000, gives the
    // prefix followed by "1700000000000_3"; two calls within the same millisecond still differ in
    // the last part.
    const quint64 n = g_pendingCounter.fetch_add(1, std::memory_order_relaxed) + 1;
    return kPendingPrefix + QString::number(clock().nowMs()) + QLatin1Char('_') + QString::number(n);
}

bool Message::isMultiImage() const
{
    // An image without a files array is a single image and is left to file().
    return m_contentType == kTypeImage && m_metadata.value(kMetaFiles).isArray();
}

std::optional<QList<FileMetadata>> Message::files() const
{
    if (!isMultiImage())
        return std::nullopt;
    // An empty array gives an empty list, not none. An element that is not an object is passed on
    // as an empty object, so the result has as many entries as the array and the positions match.
    const QJsonArray list = m_metadata.value(kMetaFiles).toArray();
    QList<FileMetadata> out;
    out.reserve(list.size());
    for (const QJsonValue &v : list)
        out.append(FileMetadata::fromJson(v.toObject()));
    return out;
}

std::optional<FileMetadata> Message::file() const
{
    // Here the metadata itself describes the one file. Messages with a files array are excluded,
    // so files() and file() never both return a value.
    if (m_metadata.isEmpty() || isMultiImage() || !isAttachmentType(m_contentType))
        return std::nullopt;
    return FileMetadata::fromJson(m_metadata);
}

std::optional<QString> Message::topicReplyTo() const
{
    // An empty text counts as no reply, just like a missing key.
    const QJsonValue v = m_metadata.value(kMetaReplyComment);
    if (!v.isString() || v.toString().isEmpty())
        return std::nullopt;
    return v.toString();
}

std::optional<StatusSticker> Message::statusSticker() const
{
    // The same constant is the expected value of the kind entry and the name of the entry that
    // holds the sticker's key, so both must be present to find a sticker.
    if (m_metadata.value(kMetaKind).toString() != kMetaSticker)
        return std::nullopt;
    return stickerByKey(json::optText(m_metadata.value(kMetaSticker)));
}

std::optional<MessageReaction> Message::reactionOf(const QString &userId) const
{
    // Returns a copy of the first match in list order; later reactions by the same user are not
    // looked at.
    for (const MessageReaction &r : m_reactions)
        if (r.userId() == userId)
            return r;
    return std::nullopt;
}

// Copies the whole message, including its id and pending mark, then replaces one field. Related
// fields are not adjusted: withEdited leaves the edit time alone, and withContentType leaves the
// metadata, which can change what files() and file() return.
#define KV_MESSAGE_WITH(Name, Type, field)                                                                             \
    Message Message::with##Name(Type v) const                                                                          \
    {                                                                                                                  \
        Message c = *this;                                                                                             \
        c.field = std::move(v);                                                                                        \
        return c;                                                                                                      \
    }

// Each line defines one with... member and must match its declaration in the class. EditedAt and
// ReplyInfo take plain values, so these functions can set those fields but not clear them to none.
KV_MESSAGE_WITH(Content, QString, m_content)
KV_MESSAGE_WITH(ContentType, QString, m_contentType)
KV_MESSAGE_WITH(Metadata, QJsonObject, m_metadata)
KV_MESSAGE_WITH(Recalled, bool, m_recalled)
KV_MESSAGE_WITH(Pinned, bool, m_pinned)
KV_MESSAGE_WITH(Edited, bool, m_edited)
KV_MESSAGE_WITH(EditedAt, QDateTime, m_editedAt)
KV_MESSAGE_WITH(Sender, MiniProfile, m_sender)
KV_MESSAGE_WITH(ReplyInfo, ReplyInfo, m_replyInfo)
KV_MESSAGE_WITH(Reactions, QList<MessageReaction>, m_reactions)

#undef KV_MESSAGE_WITH

} // namespace kv
