/*
 * Turns chat groups, their list previews and member settings from JSON into values, writes groups
 * and previews back, and decides how a chat list shows and orders them. A `GroupWithPreview` is
 * built either from separately loaded parts by `fromLoad` or from its own saved form by
 * `fromJson`. Both fill a `Data` and pass it to the constructor, which keeps the unread count from
 * going negative. The `with` methods leave the object alone and return changed copies. The display
 * and sorting methods derive their answers from the stored fields on each call.
 */
#include "features/chat/models/group.h"

#include "models/json_fields.h"
#include "models/wire_time.h"
#include "utils/clock.h"

#include <QJsonArray>

#include <algorithm>

namespace kv {

namespace {

// An absent time is written as an explicit null, so the key is still present in the object.
QJsonValue timeValue(const std::optional<QDateTime> &t)
{
    return t ? QJsonValue(wireTimeText(*t)) : QJsonValue(QJsonValue::Null);
}

QJsonValue objectValue(const std::optional<QJsonObject> &o)
{
    return o ? QJsonValue(*o) : QJsonValue(QJsonValue::Null);
}

} // namespace

// ---- Group

std::optional<Group> Group::fromJson(const QJsonObject &json)
{
    const QJsonValue id = json.value(QLatin1String("id"));
    // The id is the only required field: a row without a text id is rejected, while the name and
    // type have fallbacks.
    if (!id.isString())
        return std::nullopt;
    Group g;
    g.m_id = id.toString();
    g.m_name = json::text(json.value(QLatin1String("name")), QStringLiteral("Nhóm"));
    g.m_description = json::optText(json.value(QLatin1String("description")));
    g.m_avatarUrl = json::optText(json.value(QLatin1String("avatar_url")));
    g.m_type = json::text(json.value(QLatin1String("type")), QStringLiteral("normal"));
    g.m_createdBy = json::text(json.value(QLatin1String("created_by")));
    // A time that cannot be parsed leaves the field empty and does not reject the group;
    // `sortTime` copes with that.
    g.m_createdAt = parseWireTime(json.value(QLatin1String("created_at")));
    return g;
}

QJsonObject Group::toJson() const
{
    QJsonObject o;
    o.insert(QLatin1String("id"), m_id);
    o.insert(QLatin1String("name"), m_name);
    o.insert(QLatin1String("description"), json::optionalValue(m_description));
    o.insert(QLatin1String("avatar_url"), json::optionalValue(m_avatarUrl));
    o.insert(QLatin1String("type"), m_type);
    o.insert(QLatin1String("created_by"), m_createdBy);
    o.insert(QLatin1String("created_at"), timeValue(m_createdAt));
    return o;
}

Group Group::withName(QString name) const
{
    // The copy is changed and returned, so holders of the original see no difference.
    Group c = *this;
    c.m_name = std::move(name);
    return c;
}

Group Group::withDescription(std::optional<QString> description) const
{
    Group c = *this;
    c.m_description = std::move(description);
    return c;
}

Group Group::withAvatarUrl(std::optional<QString> avatarUrl) const
{
    Group c = *this;
    c.m_avatarUrl = std::move(avatarUrl);
    return c;
}

// ---- MessagePreview

MessagePreview::MessagePreview(std::optional<QString> id, std::optional<QString> content,
                               std::optional<QString> contentType, std::optional<QString> senderName,
                               std::optional<QString> senderId, bool recalled, std::optional<QJsonObject> metadata)
    : m_id(std::move(id)), m_content(std::move(content)), m_contentType(std::move(contentType)),
      m_senderName(std::move(senderName)), m_senderId(std::move(senderId)), m_recalled(recalled),
      m_metadata(std::move(metadata))
{
}

MessagePreview MessagePreview::fromJson(const QJsonObject &json)
{
    // The arguments follow the constructor's order. Five of them are optional texts, so swapping
    // two would still compile.
    return MessagePreview(json::optText(json.value(QLatin1String("id"))),
                          json::optText(json.value(QLatin1String("content"))),
                          json::optText(json.value(QLatin1String("content_type"))),
                          json::optText(json.value(QLatin1String("sender_name"))),
                          json::optText(json.value(QLatin1String("sender_id"))),
                          json::flag(json.value(QLatin1String("recalled"))),
                          json::optObject(json.value(QLatin1String("metadata"))));
}

QJsonObject MessagePreview::toJson() const
{
    QJsonObject o;
    o.insert(QLatin1String("id"), json::optionalValue(m_id));
    o.insert(QLatin1String("content"), json::optionalValue(m_content));
    o.insert(QLatin1String("content_type"), json::optionalValue(m_contentType));
    o.insert(QLatin1String("sender_name"), json::optionalValue(m_senderName));
    o.insert(QLatin1String("sender_id"), json::optionalValue(m_senderId));
    o.insert(QLatin1String("recalled"), m_recalled);
    o.insert(QLatin1String("metadata"), objectValue(m_metadata));
    return o;
}

MessagePreview MessagePreview::withContent(QString content) const
{
    // Only the content changes; type, recalled flag and metadata stay, so a caller who changes
    // several chains the calls.
    MessagePreview c = *this;
    c.m_content = std::move(content);
    return c;
}

MessagePreview MessagePreview::withContentType(QString contentType) const
{
    MessagePreview c = *this;
    c.m_contentType = std::move(contentType);
    return c;
}

MessagePreview MessagePreview::withRecalled(bool recalled) const
{
    MessagePreview c = *this;
    c.m_recalled = recalled;
    return c;
}

MessagePreview MessagePreview::withMetadata(std::optional<QJsonObject> metadata) const
{
    MessagePreview c = *this;
    c.m_metadata = std::move(metadata);
    return c;
}

// ---- GroupMemberSettings

std::optional<GroupMemberSettings> GroupMemberSettings::fromJson(const QJsonObject &json)
{
    const QJsonValue groupId = json.value(QLatin1String("group_id"));
    // Settings that cannot be tied to a group are useless to the caller, so a missing or non-text
    // id gives none.
    if (!groupId.isString())
        return std::nullopt;
    GroupMemberSettings s;
    s.groupId = groupId.toString();
    s.muted = json::flag(json.value(QLatin1String("muted")));
    s.mutedUntil = parseWireTime(json.value(QLatin1String("muted_until")));
    s.pinned = json::flag(json.value(QLatin1String("pinned")));
    s.pinnedAt = parseWireTime(json.value(QLatin1String("pinned_at")));
    s.tagId = json::optText(json.value(QLatin1String("tag_id")));
    return s;
}

// ---- GroupWithPreview

GroupWithPreview::GroupWithPreview(Data data) : d(std::move(data))
{
    // Every `GroupWithPreview` made from a `Data` passes here, including each `with` copy, so
    // `withUnreadCount(-1)` results in 0.
    d.unreadCount = std::max<qint64>(0, d.unreadCount);
}

GroupWithPreview GroupWithPreview::fromLoad(const Group &group, const QJsonObject &preview,
                                            const GroupMemberSettings &settings, const QJsonObject &peerRow,
                                            bool viewingChat)
{
    // A missing key yields an undefined value, which the helpers below receive like any other.
    auto key = [&](const char *k) { return preview.value(QLatin1String(k)); };
    Data d;
    d.group = group;
    d.lastMessageContent = json::optText(key("last_message_content"));
    d.lastMessageContentType = json::optText(key("last_message_content_type"));
    d.lastMessageAt = parseWireTime(key("last_message_at"));
    d.lastMessageSender = json::optText(key("last_message_sender"));
    d.lastMessageSenderId = json::optText(key("last_message_sender_id"));
    d.lastMessageRecalled = json::flag(key("last_message_recalled"));
    d.lastMessageMetadata = json::optObject(key("last_message_metadata"));
    // An open chat counts as read whatever the row says: a stored 3 becomes 0 while the user is
    // viewing it.
    d.unreadCount = viewingChat ? 0 : json::optInt(key("unread_count")).value_or(0);
    // Mute, pin and tag come from the member settings here, not from the preview row; `fromJson`
    // reads them from the saved object instead.
    d.muted = settings.muted;
    d.mutedUntil = settings.mutedUntil;
    d.pinned = settings.pinned;
    d.pinnedAt = settings.pinnedAt;
    d.tagId = settings.tagId;
    const QJsonValue topicId = key("topic_id");
    // The topic arrives as flat `topic_` columns, and its id decides whether there is one. A null
    // or missing id leaves `topicPost` unset, even if other topic columns hold something.
    if (!topicId.isNull() && !topicId.isUndefined())
        d.topicPost = MessagePreview(json::optText(topicId), json::optText(key("topic_content")),
                                     json::optText(key("topic_content_type")), json::optText(key("topic_sender")),
                                     json::optText(key("topic_sender_id")), json::flag(key("topic_recalled")),
                                     json::optObject(key("topic_metadata")));
    // An empty row means no peer is known, and the peer fields stay unset; `displayName` then uses
    // its fallback for a dm.
    if (!peerRow.isEmpty()) {
        // The peer's profile is nested in the row. If it is missing, `toObject` gives an empty
        // object, and the id and read time are still taken.
        const QJsonObject profile = peerRow.value(QLatin1String("profiles")).toObject();
        d.dmPeerId = json::optText(peerRow.value(QLatin1String("user_id")));
        d.dmPeerName = json::optText(profile.value(QLatin1String("display_name")));
        d.dmPeerAvatarUrl = json::optText(profile.value(QLatin1String("avatar_url")));
        d.dmPeerLastReadAt = parseWireTime(peerRow.value(QLatin1String("last_read_at")));
    }
    d.seenBy = json::textElements(key("seen_by"));
    return GroupWithPreview(std::move(d));
}

std::optional<GroupWithPreview> GroupWithPreview::fromJson(const QJsonObject &json)
{
    // A missing or non-object "group" becomes an empty object, which has no id, so the whole
    // preview is rejected.
    std::optional<Group> group = Group::fromJson(json.value(QLatin1String("group")).toObject());
    if (!group)
        return std::nullopt;
    auto key = [&](const char *k) { return json.value(QLatin1String(k)); };
    Data d;
    d.group = std::move(*group);
    d.lastMessageContent = json::optText(key("last_message_content"));
    d.lastMessageContentType = json::optText(key("last_message_content_type"));
    d.lastMessageAt = parseWireTime(key("last_message_at"));
    d.lastMessageSender = json::optText(key("last_message_sender"));
    d.lastMessageSenderId = json::optText(key("last_message_sender_id"));
    d.lastMessageRecalled = json::flag(key("last_message_recalled"));
    d.lastMessageId = json::optText(key("last_message_id"));
    d.lastMessageMetadata = json::optObject(key("last_message_metadata"));
    d.unreadCount = json::optInt(key("unread_count")).value_or(0);
    d.muted = json::flag(key("muted"));
    d.mutedUntil = parseWireTime(key("muted_until"));
    d.pinned = json::flag(key("pinned"));
    d.pinnedAt = parseWireTime(key("pinned_at"));
    d.tagId = json::optText(key("tag_id"));
    // The saved form nests the topic as one object, unlike the flat columns `fromLoad` reads. The
    // null that `toJson` writes for no topic fails this test and leaves the field unset.
    if (const QJsonValue topic = key("topic_post"); topic.isObject())
        d.topicPost = MessagePreview::fromJson(topic.toObject());
    d.dmPeerId = json::optText(key("dm_peer_id"));
    d.dmPeerName = json::optText(key("dm_peer_name"));
    d.dmPeerAvatarUrl = json::optText(key("dm_peer_avatar_url"));
    d.dmPeerLastReadAt = parseWireTime(key("dm_peer_last_read_at"));
    d.seenBy = json::textElements(key("seen_by"));
    return GroupWithPreview(std::move(d));
}

QJsonObject GroupWithPreview::toJson() const
{
    // The keys mirror those read by `fromJson`, not the topic and peer columns of `fromLoad`; a
    // new field has to be added to both this method and `fromJson` to survive saving.
    QJsonObject o;
    o.insert(QLatin1String("group"), d.group.toJson());
    o.insert(QLatin1String("last_message_content"), json::optionalValue(d.lastMessageContent));
    o.insert(QLatin1String("last_message_content_type"), json::optionalValue(d.lastMessageContentType));
    o.insert(QLatin1String("last_message_at"), timeValue(d.lastMessageAt));
    o.insert(QLatin1String("last_message_sender"), json::optionalValue(d.lastMessageSender));
    o.insert(QLatin1String("last_message_sender_id"), json::optionalValue(d.lastMessageSenderId));
    o.insert(QLatin1String("last_message_recalled"), d.lastMessageRecalled);
    o.insert(QLatin1String("last_message_id"), json::optionalValue(d.lastMessageId));
    o.insert(QLatin1String("last_message_metadata"), objectValue(d.lastMessageMetadata));
    o.insert(QLatin1String("unread_count"), d.unreadCount);
    o.insert(QLatin1String("muted"), d.muted);
    o.insert(QLatin1String("muted_until"), timeValue(d.mutedUntil));
    o.insert(QLatin1String("pinned"), d.pinned);
    o.insert(QLatin1String("pinned_at"), timeValue(d.pinnedAt));
    o.insert(QLatin1String("tag_id"), json::optionalValue(d.tagId));
    // Both branches must be a QJsonValue; the default-constructed one is null.
    o.insert(QLatin1String("topic_post"), d.topicPost ? QJsonValue(d.topicPost->toJson()) : QJsonValue());
    o.insert(QLatin1String("dm_peer_id"), json::optionalValue(d.dmPeerId));
    o.insert(QLatin1String("dm_peer_name"), json::optionalValue(d.dmPeerName));
    o.insert(QLatin1String("dm_peer_avatar_url"), json::optionalValue(d.dmPeerAvatarUrl));
    o.insert(QLatin1String("dm_peer_last_read_at"), timeValue(d.dmPeerLastReadAt));
    o.insert(QLatin1String("seen_by"), QJsonArray::fromStringList(d.seenBy));
    return o;
}

bool GroupWithPreview::isDm() const
{
    return d.group.type() == QLatin1String("dm");
}

bool GroupWithPreview::isTopicGroup() const
{
    return d.group.type() == QLatin1String("topic");
}

bool GroupWithPreview::isEmptyDm() const
{
    // Emptiness is judged by the last message's time alone; its content is not consulted.
    return isDm() && !d.lastMessageAt;
}

QString GroupWithPreview::displayName() const
{
    // A dm takes its name from the peer and ignores the group's own name, even when the peer's
    // name is unknown.
    if (isDm())
        return d.dmPeerName.value_or(QStringLiteral("Tin nhắn riêng"));
    return d.group.name();
}

std::optional<QString> GroupWithPreview::displayAvatar() const
{
    // A dm whose peer has no avatar gives none; it does not fall back on the group's picture.
    return isDm() ? d.dmPeerAvatarUrl : d.group.avatarUrl();
}

bool GroupWithPreview::isMuted() const
{
    // A mute without an end lasts until the flag is cleared. With an end it stops by itself: muted
    // until 10:00 is still muted at 9:59 but not at 10:00, although the stored flag remains set.
    return d.muted && (!d.mutedUntil || *d.mutedUntil > clock().now());
}

MessagePreview GroupWithPreview::previewSource() const
{
    // A topic group shows its topic post in place of the last message; until it has one, it falls
    // through to the last message like other groups.
    if (isTopicGroup() && d.topicPost)
        return *d.topicPost;
    return MessagePreview(d.lastMessageId, d.lastMessageContent, d.lastMessageContentType, d.lastMessageSender,
                          d.lastMessageSenderId, d.lastMessageRecalled, d.lastMessageMetadata);
}

QDateTime GroupWithPreview::sortTime() const
{
    // The last message's time wins, then the group's creation time, so a new group without
    // messages still ranks by its age.
    if (d.lastMessageAt)
        return *d.lastMessageAt;
    if (d.group.createdAt())
        return *d.group.createdAt();
    // With neither time known, the epoch puts the group below those with later times.
    return QDateTime::fromMSecsSinceEpoch(0, Qt::UTC).toLocalTime();
}

int GroupWithPreview::compareForList(const GroupWithPreview &a, const GroupWithPreview &b)
{
    // A negative result places `a` before `b`. Pinned chats come first, however recent the others
    // are.
    if (a.d.pinned != b.d.pinned)
        return a.d.pinned ? -1 : 1;
    // When both have a pin time, the later pin leads and message times play no part: pinned at
    // 9:00 goes above pinned at 8:00 even if the latter has newer messages. Equal pin times are a
    // tie.
    if (a.d.pinned && a.d.pinnedAt && b.d.pinnedAt) {
        if (*a.d.pinnedAt != *b.d.pinnedAt)
            return *a.d.pinnedAt > *b.d.pinnedAt ? -1 : 1;
        return 0;
    }
    // Reached by two unpinned chats, or by two pinned ones of which at least one lacks a pin time;
    // the more recent `sortTime` goes first.
    const QDateTime ta = a.sortTime();
    const QDateTime tb = b.sortTime();
    if (ta == tb)
        return 0;
    return ta > tb ? -1 : 1;
}

void GroupWithPreview::sortForList(QList<GroupWithPreview> &list)
{
    // The stable sort keeps tied chats in their incoming order, so they don't swap places when the
    // list is sorted again.
    std::stable_sort(list.begin(), list.end(), [](const GroupWithPreview &a, const GroupWithPreview &b) {
        return compareForList(a, b) < 0;
    });
}

// Defines one `with` method: it copies the data, replaces a single field and goes back through the
// constructor, so the unread limit applies again. Other fields are untouched; `withPinned(false)`,
// for example, leaves `pinnedAt` as it was.
#define KV_GWP_WITH(Name, Type, field)                                                                                 \
    GroupWithPreview GroupWithPreview::with##Name(Type v) const                                                        \
    {                                                                                                                  \
        Data c = d;                                                                                                    \
        c.field = std::move(v);                                                                                        \
        return GroupWithPreview(std::move(c));                                                                         \
    }

// Entries whose type is a std::optional can also clear their field by passing std::nullopt; those
// taking a plain value always set one.
KV_GWP_WITH(LastMessageContent, QString, lastMessageContent)
KV_GWP_WITH(LastMessageContentType, QString, lastMessageContentType)
KV_GWP_WITH(LastMessageRecalled, bool, lastMessageRecalled)
KV_GWP_WITH(Muted, bool, muted)
KV_GWP_WITH(Pinned, bool, pinned)
KV_GWP_WITH(SeenBy, QStringList, seenBy)
KV_GWP_WITH(UnreadCount, qint64, unreadCount)
KV_GWP_WITH(DmPeerLastReadAt, std::optional<QDateTime>, dmPeerLastReadAt)
KV_GWP_WITH(LastMessageId, std::optional<QString>, lastMessageId)
KV_GWP_WITH(LastMessageMetadata, std::optional<QJsonObject>, lastMessageMetadata)
KV_GWP_WITH(MutedUntil, std::optional<QDateTime>, mutedUntil)
KV_GWP_WITH(PinnedAt, std::optional<QDateTime>, pinnedAt)
KV_GWP_WITH(TagId, std::optional<QString>, tagId)
KV_GWP_WITH(TopicPost, std::optional<MessagePreview>, topicPost)

#undef KV_GWP_WITH

} // namespace kv
