/*
 * Turns a user's action on a chat message into a change of the local list plus a backend write. A
 * send adds a pending copy, inserts the row and then swaps the copy for the stored message. Edit,
 * recall, delete, hide and pin take a snapshot of the message, change the list, write, and hand
 * the snapshot to rollback when the write fails; a reaction changes nothing locally until the
 * backend has answered. The coroutines can outlive this object, so after a suspension they reach
 * it through a QPointer and the group list through a shared link.
 */
#include "features/chat/actions/message_actions.h"

#include "features/chat/providers/group_list_hand_over.h"
#include "features/chat/providers/messages_internal.h"
#include "features/chat/providers/messages_notifier.h"
#include "features/chat/sync/message_sync.h"
#include "models/wire_time.h"
#include "providers/current_user.h"
#include "utils/clock.h"
#include "utils/log.h"

#include <QJsonArray>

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
// The conflict target of the reaction upsert: the pair of message and user, so a different
// reaction from the same user replaces the earlier one instead of adding a second row.
const QString kReactionConflict = QStringLiteral("message_id,user_id");
const QString kNothingChanged = QStringLiteral("Không thay đổi được tin nhắn này");

// The group list's preview of an edited message: its new (or, on a rollback, old) text.
void syncSidebar(const std::shared_ptr<GroupListLink> &link, const Message &m, const QString &content,
                 const std::optional<QString> &contentType)
{
    if (!link)
        return;
    QJsonObject row;
    row.insert(kId, m.id());
    row.insert(kGroupId, m.groupId());
    row.insert(kCreatedAt, wireTimeText(m.createdAt()));
    row.insert(kContent, content);
    // Without a new type the key is left out rather than sent as null.
    if (contentType)
        row.insert(kContentType, *contentType);
    link->handOverEdit(row);
}

// Builds the insert row shared by the three kinds of send. Absent metadata and reply target are
// omitted, so the backend sees no such columns instead of explicit nulls.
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

// Shallow merge in which extra wins: {a:1, b:2} with {b:3} gives {a:1, b:3}. A nested object is
// replaced whole, not merged key by key.
QJsonObject merged(QJsonObject base, const QJsonObject &extra)
{
    for (auto it = extra.begin(); it != extra.end(); ++it)
        base.insert(it.key(), it.value());
    return base;
}

// The columns of an edit. The caller passes the same instant it shows locally, so the list and the
// stored row agree on the edit time.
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

MessageActions::MessageActions(MessagesNotifier &list) : m_list(list) {}

MessageActions::~MessageActions() = default;

// ---- sends

Message MessageActions::makePending(const QString &content, const QString &contentType, const QJsonObject &metadata,
                                    const std::optional<QString> &replyTo) const
{
    // The placeholder name stays when the list is no longer mounted or no profile is loaded; the
    // provider is read only while mounted.
    MiniProfile sender(std::nullopt, kYou);
    if (m_list.mounted()) {
        Ref ref = m_list.ref();
        if (auto p = ref.read(currentProfileProvider); p && *p)
            sender = MiniProfile((*p)->id(), (*p)->displayName(), (*p)->avatarUrl(), (*p)->role());
    }
    // The pending copy carries its quote already, so a reply looks complete before the backend
    // answers.
    return Message::pending(m_list.groupId(), m_list.userId(), sender, content, contentType, metadata, replyTo,
                            buildReplyInfoFromState(replyTo));
}

// Looks the quoted message up in the loaded list only and makes no request. A quote that is not
// loaded yields no reply info, while the reply id itself still goes into the row.
std::optional<ReplyInfo> MessageActions::buildReplyInfoFromState(const std::optional<QString> &quotedId) const
{
    if (!quotedId)
        return std::nullopt;
    if (std::optional<Message> q = m_list.messageById(*quotedId))
        return ReplyInfo::fromMessage(*q);
    return std::nullopt;
}

void MessageActions::removePending(const QString &id)
{
    if (m_list.mounted())
        m_list.removeMessage(id);
}

// Parameters are taken by value because the coroutine uses them across suspensions, when a
// caller's references could be gone. Blank text or a missing user returns false without a message;
// a refused root post also asks for a snack.
QCoro::Task<bool> MessageActions::sendText(QString text, QString contentType, std::optional<QJsonObject> metadata,
                                           std::optional<QString> replyTo)
{
    const QString me = m_list.userId();
    const QString trimmed = text.trimmed();
    if (me.isEmpty() || trimmed.isEmpty())
        co_return false;
    if (m_list.blocksBotRootPost(replyTo)) {
        Q_EMIT m_list.snackRequested(kBotRootPostRefused);
        co_return false;
    }
    const Message pending = makePending(trimmed, contentType, metadata.value_or(QJsonObject()), replyTo);
    // Added before the await, so the text is on screen while the insert is still running. The row
    // and the pending copy are built from the same trimmed text.
    m_list.addOptimistic(pending);
    const bool stored = co_await insertMessage(newRow(m_list.groupId(), me, trimmed, contentType, metadata, replyTo), pending);
    co_return stored;
}

QCoro::Task<bool> MessageActions::sendFile(QString contentType, FileMetadata file, QString caption,
                                           QJsonObject extraMetadata, std::optional<QString> replyTo)
{
    const QString me = m_list.userId();
    if (me.isEmpty())
        co_return false;
    if (m_list.blocksBotRootPost(replyTo)) {
        Q_EMIT m_list.snackRequested(kBotRootPostRefused);
        co_return false;
    }
    // The row needs some content, so a file without a caption is listed under its file name.
    const QString content = caption.isEmpty() ? file.fileName() : caption;
    // Extra metadata is merged last and overrides a file field with the same key.
    const QJsonObject metadata = merged(file.toJson(), extraMetadata);
    const Message pending = makePending(content, contentType, metadata, replyTo);
    m_list.addOptimistic(pending);
    const bool stored = co_await insertMessage(newRow(m_list.groupId(), me, content, contentType, metadata, replyTo), pending);
    co_return stored;
}

QCoro::Task<bool> MessageActions::sendFiles(QString caption, QList<FileMetadata> files,
                                            std::optional<QString> replyTo, QJsonObject extraMetadata)
{
    const QString me = m_list.userId();
    if (me.isEmpty() || files.isEmpty())
        co_return false;
    if (m_list.blocksBotRootPost(replyTo)) {
        Q_EMIT m_list.snackRequested(kBotRootPostRefused);
        co_return false;
    }
    // Three files without a caption give the content "3 ảnh". The caption is also kept in the
    // metadata below, but only when there is one, so a reader can tell a real caption from this
    // generated text.
    const QString content = caption.isEmpty() ? QString::number(files.size()) + kPhotos : caption;
    QJsonArray list;
    for (const FileMetadata &f : files)
        list.append(f.toJson());
    QJsonObject metadata;
    metadata.insert(Message::kMetaFiles, list);
    if (!caption.isEmpty())
        metadata.insert(Message::kMetaCaption, caption);
    // The file list and caption are in place before the merge, so extra metadata with the same
    // keys would replace them.
    metadata = merged(metadata, extraMetadata);
    const Message pending = makePending(content, Message::kTypeImage, metadata, replyTo);
    m_list.addOptimistic(pending);
    const bool stored =
        co_await insertMessage(newRow(m_list.groupId(), me, content, Message::kTypeImage, metadata, replyTo), pending);
    co_return stored;
}

// Inserts the row and reads it back; the stored message takes the pending copy's place.
QCoro::Task<bool> MessageActions::insertMessage(QJsonObject row, Message pending)
{
    auto *client = supabaseClient();
    // The chat may close while the insert is in flight. The QPointer then turns null, and the
    // steps after the await skip the list but still report the new message to the group list.
    QPointer<MessageActions> self(this);
    const std::shared_ptr<GroupListLink> link = m_list.groupListLink(); // reached even if the chat closes
    // Without a client nothing can be stored, so the pending copy must go at once or it would stay
    // in the list for good.
    if (!client) {
        removePending(pending.id());
        co_return false;
    }
    PostgrestQuery q = client->from(kMessages);
    // Selecting the inserted row makes the backend return it with its real id and time; single()
    // makes the data one object instead of an array.
    q.insert(row).select(messageSelect).single();
    const Result<supabase::PostgrestResponse> r = co_await q.execute();
    std::optional<Message> stored;
    if (r)
        stored = Message::fromJson(r.value().data.toObject());
    // Runs on success and on failure alike. On success it comes before the stored message is
    // added, so the two copies are not in the list together.
    if (self)
        self->removePending(pending.id());
    if (!stored)
        co_return false;
    // Carries over the quote worked out for the pending copy, so the reply keeps its quote when
    // the stored message takes over.
    if (pending.replyInfo())
        stored = stored->withReplyInfo(*pending.replyInfo());
    if (self)
        self->m_list.addOptimistic(*stored);
    // Outside the check on self on purpose: the message exists on the backend even if this chat is
    // gone. The link gets the raw row, not the message with its reply info.
    if (link)
        link->handOverInsert(r.value().data.toObject());
    co_return true;
}

// ---- edits

void MessageActions::rollback(const std::optional<Message> &before, bool reinsert)
{
    // No snapshot means the message was not loaded when the action began, so there was no local
    // change to undo.
    if (!before || !m_list.mounted())
        return;
    // A message still in the list gets its old state back. One that is absent returns only for
    // reinsert, which delete and hide pass because they removed it themselves; for an edit, recall
    // or pin, absence means something else removed it meanwhile, and it stays gone.
    if (m_list.store().contains(before->id()))
        m_list.replaceMessage(*before);
    else if (reinsert)
        m_list.insertByTime(*before);
}

// Writes the user's own row (values) or deletes it (none). A write that changes no row (a message of
// someone else, or one already gone) is a failure, not a silent success.
QCoro::Task<Result<void>> MessageActions::writeOwnRow(QString messageId, std::optional<QJsonObject> values)
{
    auto *client = supabaseClient();
    if (!client)
        co_return noClient();
    PostgrestQuery q = client->from(kMessages);
    if (values)
        q.update(*values);
    else
        q.remove();
    // The sender filter limits the write to the user's own messages. Selecting the id makes the
    // backend return the changed rows, which is how the check below tells a write that matched
    // nothing from a real one.
    q.eq(kId, messageId).eq(kSenderId, m_list.userId()).select(kId);
    const Result<supabase::PostgrestResponse> r = co_await q.execute();
    if (!r)
        co_return r.error();
    if (rowsOf(r.value().data).isEmpty())
        co_return Error::other(kNothingChanged);
    co_return Result<void>();
}

// Shows the edit in the chat and in the group list, then writes it. The chat is rolled back only
// while this object lives, the group list even after the chat has closed.
QCoro::Task<Result<void>> MessageActions::edit(QString messageId, QString content, std::optional<QString> contentType)
{
    QPointer<MessageActions> self(this);
    const std::shared_ptr<GroupListLink> link = m_list.groupListLink(); // reached even if the chat closes
    // Read once, before the await: UTC for the row, converted to local time for the copy on
    // screen.
    const QDateTime at = clock().now().toUTC();
    // The snapshot has to be taken before the list changes, since both rollbacks restore from it.
    // A message that is not loaded is still written, only without a local preview.
    const std::optional<Message> before = m_list.messageById(messageId);
    if (before && m_list.mounted()) {
        m_list.replaceMessage(before->withContent(content)
                           .withContentType(contentType.value_or(before->contentType()))
                           .withEdited(true)
                           .withEditedAt(at.toLocalTime()));
        syncSidebar(link, *before, content, contentType);
    }
    const Result<void> r = co_await writeOwnRow(messageId, editValues(content, contentType, at));
    if (r)
        co_return r;
    // No reinsert: if the message was deleted while the edit was running, a failed edit must not
    // bring it back.
    if (self)
        self->rollback(before, false);
    // Undoes the preview sent above by handing over the old text and type as another edit.
    if (before)
        syncSidebar(link, *before, before->content(), before->contentType());
    co_return r;
}

// Recall only sets a flag, so the message keeps its place in the list and a failure just replaces
// it with the snapshot.
QCoro::Task<Result<void>> MessageActions::recall(QString messageId)
{
    QPointer<MessageActions> self(this);
    const std::optional<Message> before = m_list.messageById(messageId);
    if (before && m_list.mounted())
        m_list.replaceMessage(before->withRecalled(true));
    const Result<void> r = co_await writeOwnRow(messageId, flagValue(kRecalled, true));
    if (!r && self)
        self->rollback(before, false);
    co_return r;
}

QCoro::Task<Result<void>> MessageActions::deleteMessage(QString messageId)
{
    QPointer<MessageActions> self(this);
    const std::optional<Message> before = m_list.messageById(messageId);
    if (before && m_list.mounted())
        m_list.removeMessage(messageId);
    const Result<void> r = co_await writeOwnRow(messageId, std::nullopt);
    // The message was taken out of the list above, so a failure has to insert it again by its
    // time.
    if (!r && self)
        self->rollback(before, true);
    co_return r;
}

// Goes through a backend procedure instead of writeOwnRow, because a message from another sender
// can be hidden too and the sender filter would match no row for it.
QCoro::Task<Result<void>> MessageActions::hideForMe(QString messageId)
{
    const QString me = m_list.userId();
    auto *client = supabaseClient();
    if (me.isEmpty() || !client)
        co_return noClient();
    QPointer<MessageActions> self(this);
    const std::optional<Message> before = m_list.messageById(messageId);
    const std::shared_ptr<GroupListLink> link = m_list.groupListLink(); // reached even if the chat closes
    if (before && m_list.mounted())
        m_list.removeMessage(messageId);
    PostgrestQuery q = client->rpc(kHideProcedure, hideParams(messageId, me));
    const Result<supabase::PostgrestResponse> r = co_await q.execute();
    if (r) {
        // The group list must not keep showing it as the chat's last message.
        if (link && before) {
            // Hands over just the identifying fields and the user's id in the hidden list; the
            // content is not needed to take the message out of the preview.
            QJsonObject row;
            row.insert(kId, before->id());
            row.insert(kGroupId, before->groupId());
            row.insert(kCreatedAt, wireTimeText(before->createdAt()));
            row.insert(QStringLiteral("hidden_for"), QJsonArray{me});
            link->handOverEdit(row);
        }
        co_return Result<void>();
    }
    if (self)
        self->rollback(before, true);
    co_return r.error();
}

// Unlike edit or recall this does not filter by sender, so a message of another member can be
// pinned; whether that is allowed is left to the backend.
QCoro::Task<Result<void>> MessageActions::setPinned(QString messageId, bool pinned)
{
    auto *client = supabaseClient();
    if (!client)
        co_return noClient();
    QPointer<MessageActions> self(this);
    const std::optional<Message> before = m_list.messageById(messageId);
    if (before && m_list.mounted())
        m_list.replaceMessage(before->withPinned(pinned));
    PostgrestQuery q = client->from(kMessages);
    q.update(flagValue(kPinned, pinned)).eq(kId, messageId).select(kId);
    const Result<supabase::PostgrestResponse> r = co_await q.execute();
    // A pin the backend refused without an error changed no row: a failure too.
    if (r && !rowsOf(r.value().data).isEmpty())
        co_return Result<void>();
    if (self)
        self->rollback(before, false);
    // A successful response gets here only when it held no row, which needs an error of its own;
    // otherwise the backend's error is passed on.
    co_return r ? Result<void>(Error::other(kNothingChanged)) : Result<void>(r.error());
}

// Toggles by comparing the tapped key with the user's reaction in the loaded message. The same key
// deletes the row; another key, or none yet, is upserted. If the message is not loaded there is
// nothing to compare, so the tap counts as setting the reaction.
QCoro::Task<> MessageActions::addReaction(QString messageId, QString reactionKey)
{
    const QString me = m_list.userId();
    auto *client = supabaseClient();
    if (me.isEmpty() || !client)
        co_return;
    QPointer<MessageActions> self(this);
    const std::optional<Message> m = m_list.messageById(messageId);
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
            Q_EMIT self->m_list.snackRequested(kReactionFailedSnack);
        co_return;
    }
    // The list was not touched before the write, so the change becomes visible through the sync,
    // and only if the chat is still open.
    if (self && self->m_list.mounted())
        co_await self->m_list.sync().onReactionChange(messageId);
}

// Changes the loaded copy alone and writes nothing to the backend. Keys in the patch replace
// existing ones, other metadata stays, and a message that is not loaded is ignored.
void MessageActions::applyLocalMetadata(const QString &messageId, const QJsonObject &patch)
{
    if (!m_list.mounted())
        return;
    if (std::optional<Message> m = m_list.messageById(messageId))
        m_list.replaceMessage(m->withMetadata(merged(m->metadata(), patch)));
}

} // namespace kv
