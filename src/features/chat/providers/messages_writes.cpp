// The user's writes: optimistic sends, edits, recall, delete, hide, pin, reactions and the local
// metadata patch.
#include "features/chat/providers/group_list_hand_over.h"
#include "features/chat/providers/messages_internal.h"
#include "features/chat/providers/messages_notifier.h"
#include "models/wire_time.h"
#include "providers/current_user.h"
#include "utils/clock.h"
#include "utils/log.h"

namespace kv {

using namespace messages_detail;
using supabase::PostgrestQuery;
using supabase::supabaseClient;

namespace {

const QString kPhotos = QStringLiteral(" ảnh");
const QString kYou = QStringLiteral("Bạn");
const QString kRecalled = QStringLiteral("recalled");
const QString kEdited = QStringLiteral("edited");
const QString kEditedAt = QStringLiteral("edited_at");
const QString kHideProcedure = QStringLiteral("hide_message_for_user");
const QString kReactionConflict = QStringLiteral("message_id,user_id");
const QString kNothingChanged = QStringLiteral("Không thay đổi được tin nhắn này");

void handOverInsert(const QJsonObject &row)
{
    if (GroupListHandOver *g = GroupListHandOver::current())
        g->applyLocalInsert(row);
}

// The group list's preview of an edited message: its new (or, on a rollback, old) text.
void syncSidebar(const Message &m, const QString &content, const std::optional<QString> &contentType)
{
    GroupListHandOver *g = GroupListHandOver::current();
    if (!g)
        return;
    QJsonObject row;
    row.insert(kId, m.id());
    row.insert(kGroupId, m.groupId());
    row.insert(kCreatedAt, wireTimeText(m.createdAt()));
    row.insert(kContent, content);
    if (contentType)
        row.insert(kContentType, *contentType);
    g->applyLocalEdit(row);
}

QJsonObject newRow(const QString &groupId, const QString &senderId, const QString &content, const QString &type,
                   const std::optional<QJsonObject> &metadata, const std::optional<QString> &replyTo)
{
    QJsonObject row;
    row.insert(kGroupId, groupId);
    row.insert(kSenderId, senderId);
    row.insert(kContent, content);
    row.insert(kContentType, type);
    if (metadata)
        row.insert(kMetadata, *metadata);
    if (replyTo)
        row.insert(kReplyTo, *replyTo);
    return row;
}

QJsonObject merged(QJsonObject base, const QJsonObject &extra)
{
    for (auto it = extra.begin(); it != extra.end(); ++it)
        base.insert(it.key(), it.value());
    return base;
}

QJsonObject editValues(const QString &content, const std::optional<QString> &contentType, const QDateTime &at)
{
    QJsonObject v;
    v.insert(kContent, content);
    if (contentType)
        v.insert(kContentType, *contentType);
    v.insert(kEdited, true);
    v.insert(kEditedAt, wireTimeText(at));
    return v;
}

QJsonObject flagValue(const QString &key, bool value)
{
    QJsonObject v;
    v.insert(key, value);
    return v;
}

QJsonObject hideParams(const QString &messageId, const QString &userId)
{
    QJsonObject p;
    p.insert(QStringLiteral("p_message_id"), messageId);
    p.insert(QStringLiteral("p_user_id"), userId);
    return p;
}

QJsonObject reactionRow(const QString &messageId, const QString &userId, const QString &key)
{
    QJsonObject r;
    r.insert(kMessageId, messageId);
    r.insert(kUserId, userId);
    r.insert(kEmoji, key);
    return r;
}

QString reactionFailedLine(const QString &key, const Error &e)
{
    return QStringLiteral("Thả cảm xúc \"") + key + QStringLiteral("\" thất bại: ") + e.toString();
}

} // namespace

// ---- sends

Message MessagesNotifier::makePending(const QString &content, const QString &contentType, const QJsonObject &metadata,
                                      const std::optional<QString> &replyTo) const
{
    MiniProfile sender(std::nullopt, kYou);
    if (mounted()) {
        Ref ref = m_ref;
        if (auto p = ref.read(currentProfileProvider); p && *p)
            sender = MiniProfile((*p)->id(), (*p)->displayName(), (*p)->avatarUrl(), (*p)->role());
    }
    return Message::pending(m_groupId, userId(), sender, content, contentType, metadata, replyTo,
                            buildReplyInfoFromState(replyTo));
}

std::optional<ReplyInfo> MessagesNotifier::buildReplyInfoFromState(const std::optional<QString> &quotedId) const
{
    if (!quotedId)
        return std::nullopt;
    if (std::optional<Message> q = loaded(*quotedId))
        return ReplyInfo::fromMessage(*q);
    return std::nullopt;
}

void MessagesNotifier::addOptimistic(const Message &m)
{
    if (!mounted() || m_pos.contains(m.id()))
        return;
    if (m_status != Status::Data) // a list not loaded yet counts as empty
        setList({});
    insertAt(0, {m});
    Q_EMIT countChanged();
    Q_EMIT messagesChanged();
}

void MessagesNotifier::removePending(const QString &id)
{
    if (mounted())
        removeMessage(id);
}

QCoro::Task<bool> MessagesNotifier::sendText(QString text, QString contentType, std::optional<QJsonObject> metadata,
                                             std::optional<QString> replyTo)
{
    const QString me = userId();
    const QString trimmed = text.trimmed();
    if (me.isEmpty() || trimmed.isEmpty())
        co_return false;
    if (blocksBotRootPost(replyTo)) {
        Q_EMIT snackRequested(kBotRootPostRefused);
        co_return false;
    }
    const Message pending = makePending(trimmed, contentType, metadata.value_or(QJsonObject()), replyTo);
    addOptimistic(pending);
    const bool stored = co_await insertMessage(newRow(m_groupId, me, trimmed, contentType, metadata, replyTo), pending);
    co_return stored;
}

QCoro::Task<bool> MessagesNotifier::sendFile(QString contentType, FileMetadata file, QString caption,
                                             QJsonObject extraMetadata, std::optional<QString> replyTo)
{
    const QString me = userId();
    if (me.isEmpty())
        co_return false;
    if (blocksBotRootPost(replyTo)) {
        Q_EMIT snackRequested(kBotRootPostRefused);
        co_return false;
    }
    const QString content = caption.isEmpty() ? file.fileName() : caption;
    const QJsonObject metadata = merged(file.toJson(), extraMetadata);
    const Message pending = makePending(content, contentType, metadata, replyTo);
    addOptimistic(pending);
    const bool stored = co_await insertMessage(newRow(m_groupId, me, content, contentType, metadata, replyTo), pending);
    co_return stored;
}

QCoro::Task<bool> MessagesNotifier::sendFiles(QString caption, QList<FileMetadata> files,
                                              std::optional<QString> replyTo, QJsonObject extraMetadata)
{
    const QString me = userId();
    if (me.isEmpty() || files.isEmpty())
        co_return false;
    if (blocksBotRootPost(replyTo)) {
        Q_EMIT snackRequested(kBotRootPostRefused);
        co_return false;
    }
    const QString content = caption.isEmpty() ? QString::number(files.size()) + kPhotos : caption;
    QJsonArray list;
    for (const FileMetadata &f : files)
        list.append(f.toJson());
    QJsonObject metadata;
    metadata.insert(Message::kMetaFiles, list);
    if (!caption.isEmpty())
        metadata.insert(Message::kMetaCaption, caption);
    metadata = merged(metadata, extraMetadata);
    const Message pending = makePending(content, Message::kTypeImage, metadata, replyTo);
    addOptimistic(pending);
    const bool stored =
        co_await insertMessage(newRow(m_groupId, me, content, Message::kTypeImage, metadata, replyTo), pending);
    co_return stored;
}

// Inserts the row and reads it back; the stored message takes the pending copy's place.
QCoro::Task<bool> MessagesNotifier::insertMessage(QJsonObject row, Message pending)
{
    auto *client = supabaseClient();
    QPointer<MessagesNotifier> self(this);
    if (!client) {
        removePending(pending.id());
        co_return false;
    }
    PostgrestQuery q = client->from(kMessages);
    q.insert(row).select(messageSelect).single();
    const Result<supabase::PostgrestResponse> r = co_await q.execute();
    std::optional<Message> stored;
    if (r)
        stored = Message::fromJson(r.value().data.toObject());
    if (self)
        self->removePending(pending.id());
    if (!stored)
        co_return false;
    if (pending.replyInfo())
        stored = stored->withReplyInfo(*pending.replyInfo());
    if (self)
        self->addOptimistic(*stored);
    handOverInsert(r.value().data.toObject());
    co_return true;
}

// ---- edits

void MessagesNotifier::rollback(const std::optional<Message> &before, bool reinsert)
{
    if (!before || !mounted())
        return;
    if (m_pos.contains(before->id()))
        replaceMessage(*before);
    else if (reinsert)
        insertByTime(*before);
}

// Writes the user's own row (values) or deletes it (none). A write that changes no row (a message of
// someone else, or one already gone) is a failure, not a silent success.
QCoro::Task<Result<void>> MessagesNotifier::writeOwnRow(QString messageId, std::optional<QJsonObject> values)
{
    auto *client = supabaseClient();
    if (!client)
        co_return noClient();
    PostgrestQuery q = client->from(kMessages);
    if (values)
        q.update(*values);
    else
        q.remove();
    q.eq(kId, messageId).eq(kSenderId, userId()).select(kId);
    const Result<supabase::PostgrestResponse> r = co_await q.execute();
    if (!r)
        co_return r.error();
    if (rowsOf(r.value().data).isEmpty())
        co_return Error::other(kNothingChanged);
    co_return Result<void>();
}

QCoro::Task<Result<void>> MessagesNotifier::edit(QString messageId, QString content, std::optional<QString> contentType)
{
    QPointer<MessagesNotifier> self(this);
    const QDateTime at = clock().now().toUTC();
    const std::optional<Message> before = loaded(messageId);
    if (before && mounted()) {
        replaceMessage(before->withContent(content)
                           .withContentType(contentType.value_or(before->contentType()))
                           .withEdited(true)
                           .withEditedAt(at.toLocalTime()));
        syncSidebar(*before, content, contentType);
    }
    const Result<void> r = co_await writeOwnRow(messageId, editValues(content, contentType, at));
    if (r)
        co_return r;
    if (self)
        self->rollback(before, false);
    if (before)
        syncSidebar(*before, before->content(), before->contentType());
    co_return r;
}

QCoro::Task<Result<void>> MessagesNotifier::recall(QString messageId)
{
    QPointer<MessagesNotifier> self(this);
    const std::optional<Message> before = loaded(messageId);
    if (before && mounted())
        replaceMessage(before->withRecalled(true));
    const Result<void> r = co_await writeOwnRow(messageId, flagValue(kRecalled, true));
    if (!r && self)
        self->rollback(before, false);
    co_return r;
}

QCoro::Task<Result<void>> MessagesNotifier::deleteMessage(QString messageId)
{
    QPointer<MessagesNotifier> self(this);
    const std::optional<Message> before = loaded(messageId);
    if (before && mounted())
        removeMessage(messageId);
    const Result<void> r = co_await writeOwnRow(messageId, std::nullopt);
    if (!r && self)
        self->rollback(before, true);
    co_return r;
}

QCoro::Task<> MessagesNotifier::hideForMe(QString messageId)
{
    const QString me = userId();
    auto *client = supabaseClient();
    if (me.isEmpty() || !client)
        co_return;
    QPointer<MessagesNotifier> self(this);
    const std::optional<Message> before = loaded(messageId);
    if (before && mounted())
        removeMessage(messageId);
    PostgrestQuery q = client->rpc(kHideProcedure, hideParams(messageId, me));
    const Result<supabase::PostgrestResponse> r = co_await q.execute();
    if (!r && self)
        self->rollback(before, true);
}

QCoro::Task<Result<void>> MessagesNotifier::setPinned(QString messageId, bool pinned)
{
    auto *client = supabaseClient();
    if (!client)
        co_return noClient();
    QPointer<MessagesNotifier> self(this);
    const std::optional<Message> before = loaded(messageId);
    if (before && mounted())
        replaceMessage(before->withPinned(pinned));
    PostgrestQuery q = client->from(kMessages);
    q.update(flagValue(kPinned, pinned)).eq(kId, messageId);
    const Result<supabase::PostgrestResponse> r = co_await q.execute();
    if (r)
        co_return Result<void>();
    if (self)
        self->rollback(before, false);
    co_return r.error();
}

QCoro::Task<> MessagesNotifier::addReaction(QString messageId, QString reactionKey)
{
    const QString me = userId();
    auto *client = supabaseClient();
    if (me.isEmpty() || !client)
        co_return;
    QPointer<MessagesNotifier> self(this);
    const std::optional<Message> m = loaded(messageId);
    const std::optional<MessageReaction> mine = m ? m->reactionOf(me) : std::nullopt;
    PostgrestQuery q = client->from(kReactions);
    if (mine && mine->emoji() == reactionKey)
        q.remove().eq(kMessageId, messageId).eq(kUserId, me); // a second tap takes it back
    else
        q.upsert(reactionRow(messageId, me, reactionKey), supabase::UpsertOptions{kReactionConflict, false});
    const Result<supabase::PostgrestResponse> r = co_await q.execute();
    if (!r) {
        logLine(kLogPrefix, reactionFailedLine(reactionKey, r.error()));
        if (self)
            Q_EMIT self->snackRequested(kReactionFailedSnack);
        co_return;
    }
    if (self && self->mounted())
        co_await self->onReactionChange(messageId);
}

void MessagesNotifier::applyLocalMetadata(const QString &messageId, const QJsonObject &patch)
{
    if (!mounted())
        return;
    if (std::optional<Message> m = loaded(messageId))
        replaceMessage(m->withMetadata(merged(m->metadata(), patch)));
}

} // namespace kv
