/*
 * Works out what one realtime row makes of a group list entry, without touching the entry. Each
 * function starts from a copy of the entry's data, changes fields in that copy and returns it,
 * with a flag where the caller must also ask the backend again or move the entry. Decisions
 * compare the row with the old values, so several of them have to come before the assignments that
 * overwrite those values. In several fields a missing value keeps what the entry has, while in
 * others it clears it.
 */
#include "features/chat/sync/group_row_patches.h"

#include "models/json_fields.h"
#include "models/wire_time.h"

#include <QJsonArray>

namespace kv::group_patches {

namespace {

std::optional<QString> patchText(const QJsonObject &row, const char *key)
{
    return json::optText(row.value(QLatin1String(key)));
}

// JSON null counts as no value, so a message whose reply_to is present but null is still treated
// as replying to nothing.
bool hasValue(const QJsonObject &row, const char *key)
{
    const QJsonValue v = row.value(QLatin1String(key));
    return !v.isUndefined() && !v.isNull();
}

} // namespace

GroupWithPreview::Data afterInsert(const GroupWithPreview &entry, const QJsonObject &row, const QString &userId,
                                   bool viewing, const SenderNames &senderNames)
{
    const std::optional<QString> senderId = patchText(row, "sender_id");
    const std::optional<QString> senderName = senderNames(senderId);
    const std::optional<QDateTime> createdAt = parseWireTime(row.value(QLatin1String("created_at")));
    const bool fromOther = senderId && *senderId != userId;
    const std::optional<QString> id = patchText(row, "id");

    GroupWithPreview::Data d = entry.data();
    if (entry.isTopicGroup() && !hasValue(row, "reply_to"))
        d.topicPost = MessagePreview(id, patchText(row, "content"), patchText(row, "content_type"), senderName, senderId,
                                     json::flag(row.value(QLatin1String("recalled"))),
                                     json::optObject(row.value(QLatin1String("metadata"))));
    if (auto content = patchText(row, "content"))
        d.lastMessageContent = std::move(content);
    if (auto contentType = patchText(row, "content_type"))
        d.lastMessageContentType = std::move(contentType);
    if (createdAt)
        d.lastMessageAt = createdAt;
    // Unlike content and type, the sender fields are replaced even when empty; keeping the old
    // ones would show the previous sender beside the new message.
    d.lastMessageSender = senderName;
    d.lastMessageSenderId = senderId;
    d.lastMessageRecalled = false;
    d.lastMessageMetadata = json::optObject(row.value(QLatin1String("metadata")));
    // With 3 unread, a message from someone else gives 4 and an own one leaves 3; on screen,
    // either gives 0.
    d.unreadCount = viewing ? 0 : d.unreadCount + (fromOther ? 1 : 0);
    // Has to run before lastMessageId is overwritten below, or each row with an id would look like
    // a repeat and keep the old readers. A row without an id also clears them.
    if (!(id && id == d.lastMessageId))
        d.seenBy.clear();
    d.lastMessageId = id;
    return d;
}

UpdatePatch afterUpdate(const GroupWithPreview &entry, const QJsonObject &row, const QString &userId)
{
    const bool recalled = json::flag(row.value(QLatin1String("recalled")));
    const std::optional<QString> id = patchText(row, "id");
    bool isLast = false;
    if (entry.lastMessageId()) {
        isLast = id && *id == *entry.lastMessageId();
    } else {
        const std::optional<QDateTime> createdAt = parseWireTime(row.value(QLatin1String("created_at")));
        // Equal times count as the last message: with the entry at 10:00:00, a row created at
        // 10:00:00 matches and one at 09:59:59 does not.
        isLast = createdAt && entry.lastMessageAt() && !(*createdAt < *entry.lastMessageAt());
    }
    const bool isTopic = entry.topicPost() && id && entry.topicPost()->id() == id;
    const bool hasMetadata = row.contains(QLatin1String("metadata"));
    const std::optional<QJsonObject> metadata = json::optObject(row.value(QLatin1String("metadata")));
    const std::optional<QString> content = patchText(row, "content");
    const std::optional<QString> contentType = patchText(row, "content_type");

    UpdatePatch out{entry.data(), recalled && entry.unreadCount() > 0};
    GroupWithPreview::Data &d = out.data;
    if (!userId.isEmpty() && row.value(QLatin1String("hidden_for")).toArray().contains(userId)) {
        out.reconcile = isLast || isTopic;
        return out;
    }
    // A recall ends here, so content, type and metadata stay as they were and only the recalled
    // marks change.
    if (recalled) {
        if (isLast && !d.lastMessageRecalled)
            d.lastMessageRecalled = true;
        if (isTopic && !d.topicPost->recalled())
            d.topicPost = d.topicPost->withRecalled(true);
        return out;
    }
    // A null or absent content or type is no difference; only a value the row really carries can
    // start the patch.
    const auto differs = [&](const std::optional<QString> &oldContent, const std::optional<QString> &oldType) {
        return (content && content != oldContent) || (contentType && contentType != oldType);
    };
    if (isLast && differs(d.lastMessageContent, d.lastMessageContentType)) {
        if (content)
            d.lastMessageContent = content;
        if (contentType)
            d.lastMessageContentType = contentType;
        // Tests for the key, not the value: a row without metadata keeps the old one, a row with
        // null metadata clears it.
        if (hasMetadata)
            d.lastMessageMetadata = metadata;
        // After a match by time this records the id, so later updates of the message are matched
        // exactly.
        if (id)
            d.lastMessageId = id;
    }
    if (isTopic && differs(d.topicPost->content(), d.topicPost->contentType())) {
        MessagePreview post = *d.topicPost;
        if (content)
            post = post.withContent(*content);
        if (contentType)
            post = post.withContentType(*contentType);
        if (hasMetadata)
            post = post.withMetadata(metadata);
        d.topicPost = post;
    }
    return out;
}

OwnRowPatch afterOwnMemberRow(const GroupWithPreview &entry, const QJsonObject &row)
{
    OwnRowPatch out{entry.data(), false};
    GroupWithPreview::Data &d = out.data;
    const QJsonValue muted = row.value(QLatin1String("muted"));
    const QJsonValue pinned = row.value(QLatin1String("pinned"));
    const bool nextMuted = muted.isBool() ? muted.toBool() : d.muted;
    const std::optional<QDateTime> nextMutedUntil = parseWireTime(row.value(QLatin1String("muted_until")));
    const bool nextPinned = pinned.isBool() ? pinned.toBool() : d.pinned;
    const std::optional<QDateTime> nextPinnedAt = parseWireTime(row.value(QLatin1String("pinned_at")));
    const std::optional<QString> nextTag = row.contains(QLatin1String("tag_id")) ? patchText(row, "tag_id") : d.tagId;
    const std::optional<QDateTime> lastReadAt = parseWireTime(row.value(QLatin1String("last_read_at")));

    if (nextMuted != d.muted || nextMutedUntil != d.mutedUntil || nextPinned != d.pinned
        || nextPinnedAt != d.pinnedAt || nextTag != d.tagId) {
        // Computed while d still holds the old pin; after the assignments below it would be false
        // every time.
        out.resort = nextPinned != d.pinned || nextPinnedAt != d.pinnedAt;
        d.muted = nextMuted;
        d.mutedUntil = nextMutedUntil;
        d.pinned = nextPinned;
        d.pinnedAt = nextPinnedAt;
        d.tagId = nextTag;
    }
    if (d.unreadCount != 0 && lastReadAt && d.lastMessageAt && !(*lastReadAt < *d.lastMessageAt))
        d.unreadCount = 0;
    return out;
}

GroupWithPreview::Data afterPeerMemberRow(const GroupWithPreview &entry, const QString &userId,
                                          const QString &memberId, const QJsonObject &row)
{
    const std::optional<QDateTime> readAt = parseWireTime(row.value(QLatin1String("last_read_at")));
    GroupWithPreview::Data d = entry.data();
    if (entry.isDm() && readAt != d.dmPeerLastReadAt)
        d.dmPeerLastReadAt = readAt;
    // With the last message at 10:00:05.000, a read mark of 10:00:04.000 counts as seen and
    // 10:00:03.999 does not. The contains test keeps a repeated row from listing the member twice.
    if (!memberId.isEmpty() && readAt && d.lastMessageAt && d.lastMessageSenderId && *d.lastMessageSenderId == userId
        && !d.seenBy.contains(memberId) && !(*readAt < d.lastMessageAt->addMSecs(-1000)))
        d.seenBy.append(memberId);
    return d;
}

} // namespace kv::group_patches
