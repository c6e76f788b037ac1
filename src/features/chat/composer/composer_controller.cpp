/*
 * Holds the state of a chat's input field and sends what is in it: text, caret, mentions, draft,
 * edit mode, stickers and buzzes. Text changes go through setValue(), which moves the mention
 * ranges, saves the draft and looks again for a mention being typed; changes made here are
 * followed by valueReplaced so the field can take them over. attach() and setRoom() may come in
 * either order, as both call watch(), which starts once container and group id are known. The
 * coroutines check after a wait that the composer still exists.
 */
#include "features/chat/composer/composer_controller.h"

#include "features/chat/models/status_sticker.h"
#include "features/chat/providers/messages_notifier.h"
#include "features/chat/room/chat_room_controller.h"
#include "providers/current_user.h"
#include "providers/profiles_providers.h"
#include "utils/clock.h"
#include "utils/text/formatters.h"
#include "utils/text/message_size.h"
#include "utils/text/text_format_utils.h"

#include <QJsonObject>

#include <algorithm>

namespace kv {

using namespace Qt::Literals::StringLiterals;

ComposerController::ComposerController(QObject *parent) : QObject(parent) {}

ComposerController::~ComposerController() = default;

void ComposerController::attach(ProviderContainer *container)
{
    if (m_container || !container)
        return;
    m_container = container;
    watch();
}

void ComposerController::setRoom(ChatRoomController *room)
{
    if (m_room == room)
        return;
    // Without this, the previous room's signals would go on driving this composer.
    if (m_room)
        disconnect(m_room, nullptr, this, nullptr);
    m_room = room;
    if (room) {
        connect(room, &ChatRoomController::replyChanged, this, &ComposerController::onRoomTargets);
        connect(room, &ChatRoomController::groupIdChanged, this, &ComposerController::watch);
        connect(room, &ChatRoomController::flagsChanged, this, &ComposerController::detectMention);
        connect(room, &ChatRoomController::focusComposerRequested, this, &ComposerController::focusRequested);
    }
    Q_EMIT roomChanged();
    watch();
    // An edit started before this composer existed (the composer of a topic group is made on demand)
    // is taken over as if it had started now.
    onRoomTargets();
}

void ComposerController::watch()
{
    // watch() is called whenever the container, room or group id may have changed. Leaving early
    // for the group already followed keeps a repeated call from restoring the draft over what the
    // user has typed.
    if (!m_container || !m_room || m_room->groupId().isEmpty() || m_room->groupId() == m_groupId)
        return;
    m_subs.clear();
    m_groupId = m_room->groupId();
    // Off until the new group's draft has been put in, so the text still in the field is not saved
    // under the new group id.
    m_listening = false;
    m_members.clear();
    QPointer<ComposerController> self(this);
    m_subs.push_back(m_container->listen<QString>(currentUserIdProvider, [self](const std::shared_ptr<QString> &id) {
        if (self) {
            self->m_userId = id ? *id : QString();
            self->rebuildCandidates();
        }
    }, true));
    m_subs.push_back(m_container->listen<AsyncValue<QList<Profile>>>(
        groupMembersProvider(m_groupId), [self](const std::shared_ptr<AsyncValue<QList<Profile>>> &v) {
            if (!self)
                return;
            // A list that is loading counts as empty even if it still carries an earlier value.
            self->m_members = v && v->hasValue() && !v->isLoading() ? v->value() : QList<Profile>();
            self->rebuildCandidates();
        }, true));
    // This listener has no callback; it is there to keep a subscription on the provider, because
    // the controller read next is kept by its address and not by a share in its ownership. The
    // drafts controller below is handled the same way.
    m_subs.push_back(m_container->listen<ChatDraftAttachmentsController>(chatDraftAttachmentsProvider, {}));
    m_attachmentDrafts = m_container->read(chatDraftAttachmentsProvider).get();
    m_subs.push_back(m_container->listen<ChatDraftsController>(chatDraftsProvider, {}));
    m_drafts = m_container->read(chatDraftsProvider).get();
    restoreDraft();
}

// Fills the field in two passes: at once from what the drafts controller already has, then again
// after its storage has loaded, if the field is still empty.
void ComposerController::restoreDraft()
{
    if (m_attachmentDrafts) {
        const ChatDraftAttachments saved = m_attachmentDrafts->of(m_groupId);
        m_pendingImages = saved.images;
        m_pendingFiles = saved.files;
        emitSendShown();
        Q_EMIT pendingChanged();
    }
    if (!m_drafts)
        return;
    fillFromDraft(m_drafts->draftOf(m_groupId));
    m_listening = true;
    QPointer<ComposerController> self(this);
    const QString groupId = m_groupId;
    // The values are passed as parameters and not captured: the lambda object is destroyed at the
    // end of this statement, while parameters are copied into the coroutine and survive the wait.
    [](QPointer<ComposerController> self, QPointer<ChatDraftsController> drafts, QString groupId) -> QCoro::Task<> {
        if (!drafts)
            co_return;
        co_await drafts->ensureLoaded();
        // The user may have moved to another chat while the drafts loaded; its field must not
        // receive this group's draft.
        if (!self || !drafts || self->m_groupId != groupId)
            co_return;
        // During an edit the field shows the edited message, so the text to test is the one set
        // aside. Anything typed meanwhile wins over the loaded draft.
        const QString &shown = self->m_editingId ? self->m_beforeEdit.text : self->m_text;
        if (shown.isEmpty())
            self->fillFromDraft(drafts->draftOf(groupId));
    }(self, m_drafts, groupId);
}

void ComposerController::fillFromDraft(const QString &draft)
{
    if (draft.isEmpty())
        return;
    // For a five-character draft the caret and both selection ends are stored as 5, so the caret
    // stands behind the text when the edit ends.
    if (m_editingId) {
        // The field holds the message being edited: the draft waits for the edit to end.
        m_beforeEdit = Stash{draft, int(draft.size()), int(draft.size()), int(draft.size()), {}};
        return;
    }
    // The field takes the draft over; it would otherwise report its own empty text back and remove it.
    setValue(draft, int(draft.size()));
    Q_EMIT valueReplaced();
}

bool ComposerController::sendShown() const
{
    // A running send counts as well, since sendTextTask() has already emptied the field by then.
    return m_sending || !m_text.trimmed().isEmpty() || pendingAttachments() > 0;
}

void ComposerController::emitSendShown()
{
    // The value comes from the text, the attachments and the sending flag, so it is compared with
    // the last one announced: typing a second letter emits nothing.
    const bool shown = sendShown();
    if (shown != m_lastSendShown) {
        m_lastSendShown = shown;
        Q_EMIT sendShownChanged();
    }
}

QVariantList ComposerController::mentionRows() const
{
    QVariantList rows;
    for (const MentionCandidate &c : m_candidates) {
        rows.append(QVariantMap{{u"id"_s, c.id},
                                {u"displayName"_s, c.displayName},
                                {u"avatarUrl"_s, c.avatarUrl},
                                {u"all"_s, c.id == kAllMentionId}});
    }
    return rows;
}

void ComposerController::setFocused(bool focused)
{
    if (m_focused == focused)
        return;
    m_focused = focused;
    Q_EMIT focusedChanged();
    // Focus folds the toolbar away and losing focus brings it back.
    setToolbarCollapsed(focused);
}

void ComposerController::setToolbarCollapsed(bool collapsed)
{
    if (m_toolbarCollapsed == collapsed)
        return;
    m_toolbarCollapsed = collapsed;
    Q_EMIT toolbarCollapsedChanged();
}

void ComposerController::setMessagesSelected(bool selected)
{
    if (m_messagesSelected == selected)
        return;
    m_messagesSelected = selected;
    Q_EMIT messagesSelectedChanged();
}

void ComposerController::setValue(const QString &text, int cursor, int selStart, int selEnd)
{
    const int size = int(text.size());
    // Positions past the end are cut to the text's length and negative ones become -1, meaning
    // none. -2 for either selection end means that no selection was given, so both follow the
    // caret: four characters with cursor 9 give caret and selection 4.
    cursor = cursor < 0 ? -1 : std::min(cursor, size);
    if (selStart == -2 || selEnd == -2) {
        selStart = cursor;
        selEnd = cursor;
    }
    selStart = selStart < 0 ? -1 : std::min(selStart, size);
    selEnd = selEnd < 0 ? -1 : std::min(selEnd, size);
    const bool textChangedNow = text != m_text;
    if (textChangedNow) {
        // The ranges are moved while m_text still holds the old text, because the change is worked
        // out from the old and new text together.
        if (!m_ranges.isEmpty()) {
            m_ranges = updateMentionRanges(m_text, text, m_ranges);
            Q_EMIT rangesChanged();
        }
        m_text = text;
    }
    const bool selectionChangedNow = cursor != m_cursor || selStart != m_selStart || selEnd != m_selEnd;
    // Caret and selection are stored before textChanged goes out, so a slot that reads them gets
    // positions that fit the new text.
    m_cursor = cursor;
    m_selStart = selStart;
    m_selEnd = selEnd;
    if (textChangedNow) {
        Q_EMIT textChanged();
        if (!m_toolbarCollapsed && m_focused)
            setToolbarCollapsed(true);
        // Text typed while editing a sent message must not replace the group's draft, and before
        // m_listening is set the field may still hold another group's text.
        if (m_listening && !m_editingId && m_drafts)
            m_drafts->setDraft(m_groupId, m_text);
        emitSendShown();
    }
    if (selectionChangedNow)
        Q_EMIT selectionChanged();
    if (textChangedNow || selectionChangedNow)
        detectMention();
}

// Keeps the ranges ordered by start whatever the order of insertion: a mention added at 2 goes
// before one at 10.
void ComposerController::addMentionRange(int start, int end)
{
    m_ranges.append({start, end});
    std::stable_sort(m_ranges.begin(), m_ranges.end(),
                     [](const MentionRange &a, const MentionRange &b) { return a.start < b.start; });
    Q_EMIT rangesChanged();
}

void ComposerController::fieldEdited(const QString &text, int cursor, int selStart, int selEnd)
{
    setValue(text, cursor, selStart, selEnd);
}

void ComposerController::detectMention()
{
    std::optional<MentionQuery> found;
    // Direct chats have no mention list, so there the search is skipped and an open query is
    // closed below.
    if (!(m_room && m_room->dmRoom()))
        found = detectMentionQuery(m_text, m_cursor);
    if (!found) {
        // Emits only if a query was open, as this runs on each change of text or caret.
        if (m_query || m_mentionStart != -1) {
            m_query.reset();
            m_mentionStart = -1;
            m_mentionIndex = 0;
            m_candidates.clear();
            Q_EMIT mentionChanged();
        }
        return;
    }
    if (found->query != m_query) {
        m_query = found->query;
        m_mentionStart = found->start;
        // A new query means a new list, so the highlight returns to the first row.
        m_mentionIndex = 0;
        rebuildCandidates();
        Q_EMIT mentionChanged();
    } else if (found->start != m_mentionStart) {
        // The same query at another place, as when text is inserted before it: only the insertion
        // point moves, and list and highlight stay.
        m_mentionStart = found->start;
    }
}

void ComposerController::rebuildCandidates()
{
    // Members or the user id may arrive with no mention being typed, and then there is nothing to
    // rebuild. If they arrive after the "@", the open list fills in here.
    if (!m_query) {
        return;
    }
    m_candidates = m_members.isEmpty() ? QList<MentionCandidate>()
                                       : mentionCandidates(m_members, *m_query, m_userId);
    Q_EMIT mentionChanged();
}

void ComposerController::closeMentionQuery()
{
    if (!m_query && m_mentionStart == -1)
        return;
    m_query.reset();
    m_mentionStart = -1;
    m_mentionIndex = 0;
    m_candidates.clear();
    Q_EMIT mentionChanged();
}

// Replaces the characters from start up to but not including end; equal values insert without
// removing. The callers supply positions that lie within the text.
void ComposerController::insertAt(int start, int end, const QString &inserted, int caretAfter)
{
    const QString next = m_text.left(start) + inserted + m_text.mid(end);
    setValue(next, caretAfter);
    Q_EMIT valueReplaced();
}

void ComposerController::insertCandidate(int index)
{
    if (m_candidates.isEmpty())
        return;
    // Copied, not referenced: insertAt() leads to detectMention(), which can clear or rebuild
    // m_candidates while the choice is still needed.
    const MentionCandidate chosen = m_candidates.at(std::clamp(index, 0, int(m_candidates.size()) - 1));
    const int size = int(m_text.size());
    const int caret = std::clamp(m_cursor, 0, size);
    // In "hi @an" with the caret at 6 and the mention starting at 3, characters 3 to 6 are
    // replaced and "hi " stays.
    const int start = std::clamp(m_mentionStart, 0, caret);
    const MentionInsert ins = mentionInsert(chosen);
    insertAt(start, caret, ins.text, start + int(ins.text.size()));
    // Added after the text has changed. Added earlier, the range would be treated as one of the
    // old text and moved by setValue().
    addMentionRange(start, start + ins.rangeLength);
    closeMentionQuery();
    Q_EMIT focusRequested();
}

// Returns true when the key has been used up here and false when the field should handle it. The
// order of the tests sets the priority: an open mention list comes before everything else, so
// Return picks a person instead of sending.
bool ComposerController::handleKey(int key, int modifiers, bool autoRepeat)
{
    // Held keys go to the field, so holding Return does not send repeatedly from here.
    if (autoRepeat)
        return false;
    const bool control = modifiers & Qt::ControlModifier;
    const bool shift = modifiers & Qt::ShiftModifier;
    if (m_query && !m_candidates.isEmpty()) {
        const int last = int(m_candidates.size()) - 1;
        switch (key) {
        case Qt::Key_Down:
        case Qt::Key_Up: {
            // The highlight stops at both ends without wrapping. The key is still used up there,
            // so the caret does not move in the text behind the list.
            const int next = std::clamp(m_mentionIndex + (key == Qt::Key_Down ? 1 : -1), 0, last);
            if (next != m_mentionIndex) {
                m_mentionIndex = next;
                Q_EMIT mentionChanged();
            }
            return true;
        }
        case Qt::Key_Tab:
        case Qt::Key_Return:
            insertCandidate(m_mentionIndex);
            return true;
        case Qt::Key_Escape:
            closeMentionQuery();
            return true;
        default:
            break;
        }
    }
    if (m_messagesSelected && key == Qt::Key_Escape) {
        Q_EMIT clearSelectionRequested();
        return true;
    }
    // With nothing else open, Escape leaves edit mode, then the reply.
    if (key == Qt::Key_Escape && m_room && (m_room->hasEditing() || m_room->hasReplyTo())) {
        if (m_room->hasEditing())
            cancelEdit();
        else
            cancelReply();
        return true;
    }
    // Without selected messages Ctrl+C falls through to the field, which can copy its own text.
    if (m_messagesSelected && control && key == Qt::Key_C) {
        Q_EMIT copySelectedRequested();
        return true;
    }
    if (control && key == Qt::Key_B) {
        wrapSelection(u"**"_s, u"**"_s);
        return true;
    }
    if (control && key == Qt::Key_I) {
        wrapSelection(u"*"_s, u"*"_s);
        return true;
    }
    if (control && key == Qt::Key_U) {
        wrapSelection(u"__"_s, u"__"_s);
        return true;
    }
    if (key == Qt::Key_Return && !shift) {
        send();
        return true;
    }
    if (key == Qt::Key_Return && shift) {
        const int at = std::clamp(m_cursor, 0, int(m_text.size()));
        insertAt(at, at, u"\n"_s, at + 1);
        return true;
    }
    return false;
}

void ComposerController::wrapSelection(const QString &left, const QString &right)
{
    if (m_selStart < 0 || m_selEnd < 0)
        return;
    // A selection dragged leftwards has its start behind its end, so the two are put in order
    // first.
    const int start = std::min(m_selStart, m_selEnd);
    const int end = std::max(m_selStart, m_selEnd);
    const QString selected = m_text.mid(start, end - start);
    const QString next = m_text.left(start) + left + selected + right + m_text.mid(end);
    if (selected.isEmpty()) {
        // With nothing selected the caret goes between the markers: at position 1, "**" puts it at
        // 3, ready for typing bold text.
        const int caret = start + int(left.size());
        setValue(next, caret);
    } else {
        // The new selection covers the markers too: wrapping 1 to 3 of "abcd" in "**" gives
        // "a**bc**d" with 1 to 7 selected.
        const int wrappedEnd = start + int(left.size() + selected.size() + right.size());
        setValue(next, wrappedEnd, start, wrappedEnd);
    }
    Q_EMIT valueReplaced();
    Q_EMIT focusRequested();
}

void ComposerController::insertEmoji(const QString &emoji)
{
    // A field that has reported no selection gets the emoji at the end of its text.
    if (m_selStart < 0 || m_selEnd < 0) {
        const int end = int(m_text.size());
        insertAt(end, end, emoji, end + int(emoji.size()));
        return;
    }
    const int start = std::min(m_selStart, m_selEnd);
    const int end = std::max(m_selStart, m_selEnd);
    // Sizes count UTF-16 units, as caret positions do, so "😀" moves the caret by 2.
    insertAt(start, end, emoji, start + int(emoji.size()));
}

void ComposerController::setSending(bool v)
{
    if (m_sending == v)
        return;
    m_sending = v;
    Q_EMIT sendingChanged();
    emitSendShown();
}

QString ComposerController::replyTitle() const
{
    if (!m_room || !m_room->hasReplyTo())
        return {};
    const QString name = m_room->replyToOrEmpty().sender().displayName();
    return (m_room->topicGroup() ? u"Bình luận về chủ đề của "_s : u"Trả lời "_s) + name;
}

QString ComposerController::replyPreview() const
{
    if (!m_room || !m_room->hasReplyTo())
        return {};
    const Message m = m_room->replyToOrEmpty();
    return Formatters::messagePreview(m.content(), m.contentType());
}

QString ComposerController::editPreview() const
{
    return m_room && m_room->hasEditing() ? m_room->editingOrEmpty().content() : QString();
}

void ComposerController::onRoomTargets()
{
    if (!m_room)
        return;
    Q_EMIT targetsChanged();
    if (m_room->hasEditing()) {
        const Message message = m_room->editingOrEmpty();
        // This also runs when only the reply target changes; returning here keeps the user's
        // unfinished wording from being reset to the message's content.
        if (m_editingId == message.id())
            return;
        // Going straight from one edited message to another keeps the first stash, which holds the
        // user's own text and not the first message's.
        if (!m_editingId)
            m_beforeEdit = Stash{m_text, m_cursor, m_selStart, m_selEnd, m_ranges};
        m_editingId = message.id();
        const QString content = message.contentType() == u"html"_s ? TextFormatUtils::htmlToMarkdown(message.content())
                                                                    : message.content();
        // Emptied before the text is swapped, because these ranges belong to the stashed text and
        // mean nothing in the message's.
        m_ranges.clear();
        Q_EMIT rangesChanged();
        setValue(content, int(content.size()));
        Q_EMIT valueReplaced();
        Q_EMIT focusRequested();
    } else if (m_editingId) {
        // The edit ended: the text, caret and mentions from before it come back.
        m_editingId.reset();
        const Stash before = std::exchange(m_beforeEdit, Stash{});
        m_ranges.clear();
        setValue(before.text, before.cursor, before.selStart, before.selEnd);
        // Put back after setValue(), which would otherwise move them as if the text had just been
        // edited.
        m_ranges = before.ranges;
        Q_EMIT rangesChanged();
        Q_EMIT valueReplaced();
    }
}

// Changes only the room. The field gets its earlier text back in onRoomTargets(), once the room
// signals the change.
void ComposerController::cancelEdit()
{
    if (m_room)
        m_room->clearEditing();
}

void ComposerController::cancelReply()
{
    if (!m_room)
        return;
    m_room->clearReplyTo();
    m_room->setNewTopicOpen(false);
}

void ComposerController::send()
{
    if (!m_room)
        return;
    const QString trimmed = m_text.trimmed();
    // An edit comes before everything else and concerns the text alone; waiting attachments and
    // the reply target are left as they are.
    if (m_room->hasEditing()) {
        if (trimmed.isEmpty() || refusedAsTooLong(m_text))
            return;
        editTask(m_room->editingOrEmpty(), m_text);
        return;
    }
    // What would be stored, checked before the input is cleared: a refused text stays as typed.
    if (!trimmed.isEmpty() && refusedAsTooLong(outgoingText(trimmed).content))
        return;
    std::optional<QString> replyId;
    if (m_room->hasReplyTo())
        replyId = m_room->replyToOrEmpty().id();
    // Attachments may go out without any text, whereas sendTextTask() ignores an empty one.
    if (pendingAttachments() > 0) {
        sendWithAttachments(trimmed, replyId);
        return;
    }
    sendTextTask(trimmed, replyId, true);
}

bool ComposerController::refusedAsTooLong(const QString &content)
{
    // The limit is in UTF-8 bytes, not characters: "ạ" counts as 3. A text of exactly the limit
    // passes.
    if (utf8Size(content) <= kMaxMessageBytes)
        return false;
    Q_EMIT errorRaised(u"Tin nhắn quá dài (tối đa 1 MB), chưa gửi. Hãy chia thành nhiều tin nhắn."_s);
    return true;
}

QCoro::Task<> ComposerController::sendTextTask(QString text, std::optional<QString> replyTo, bool fromInput)
{
    // Tested before the field is touched, so a send that cannot start leaves the typed text in
    // place.
    if (text.isEmpty() || m_sending || !m_room || !m_room->messages())
        co_return;
    QPointer<ComposerController> self(this);
    QPointer<MessagesNotifier> messages = m_room->messages();
    if (fromInput) {
        // The field is emptied before the answer comes, so the user can type on. With drafts being
        // followed, this empties the stored draft as well.
        setValue(QString(), 0);
        Q_EMIT valueReplaced();
    }
    setSending(true);
    const OutgoingText out = outgoingText(text);
    const bool ok = co_await messages->sendText(out.content, out.contentType, std::nullopt, replyTo);
    // The composer may have been destroyed during the wait, so this comes before any member is
    // used.
    if (!self)
        co_return;
    setSending(false);
    if (ok) {
        if (m_room) {
            m_room->clearReplyTo();
            m_room->setNewTopicOpen(false);
            m_room->markRead();
        }
        co_return;
    }
    // The unsent text returns only to a field that is still empty; words typed during the wait are
    // not overwritten.
    if (fromInput && m_text.isEmpty()) {
        setValue(text, int(text.size()));
        Q_EMIT valueReplaced();
    }
    Q_EMIT errorRaised(u"Gửi tin nhắn thất bại"_s);
}

QCoro::Task<> ComposerController::editTask(Message message, QString text)
{
    // Needs a room, which send() has checked. `message` and `text` are copies, so they survive
    // clearEditing(), after which onRoomTargets() may put other text in the field.
    QPointer<ComposerController> self(this);
    QPointer<MessagesNotifier> messages = m_room->messages();
    // Ending edit mode brings back the text from before the edit; the stored draft stays as it was.
    m_room->clearEditing();
    if (!messages)
        co_return;
    const Result<void> result = co_await messages->edit(message.id(), text);
    if (!self || result.ok())
        co_return;
    Q_EMIT errorRaised(u"Sửa tin nhắn thất bại"_s);
    // Edit mode comes back only if the field is empty and no other edit has begun; otherwise the
    // error alone is shown.
    if (m_text.isEmpty() && m_room && !m_room->hasEditing()) {
        // Back into edit mode on that message, with the wording the user typed.
        m_room->setEditing(message);
        // Must follow setEditing(), whose change makes onRoomTargets() fill the field with the
        // message's stored content.
        setValue(text, int(text.size()));
        Q_EMIT valueReplaced();
    }
}

void ComposerController::sendSticker(const QString &key)
{
    stickerTask(key);
}

QCoro::Task<> ComposerController::stickerTask(QString key)
{
    // An unknown key ends here without an error. Text in the field is not touched by sending a
    // sticker.
    const std::optional<StatusSticker> sticker = stickerByKey(key);
    if (!sticker || m_sending || !m_room || !m_room->messages())
        co_return;
    QPointer<ComposerController> self(this);
    QPointer<MessagesNotifier> messages = m_room->messages();
    setSending(true);
    std::optional<QString> replyTo;
    if (m_room->hasReplyTo())
        replyTo = m_room->replyToOrEmpty().id();
    // A sticker travels as an ordinary text message: the metadata names it, and the content
    // carries its preview text.
    QJsonObject metadata;
    metadata.insert(u"kind"_s, u"sticker"_s);
    metadata.insert(u"sticker"_s, sticker->key());
    const bool ok = co_await messages->sendText(sticker->previewText(), Message::kTypeText, metadata, replyTo);
    if (!self)
        co_return;
    setSending(false);
    // On failure the reply target stays, so another try answers the same message.
    if (!ok) {
        Q_EMIT errorRaised(u"Gửi nhãn dán thất bại"_s);
        co_return;
    }
    if (m_room) {
        m_room->clearReplyTo();
        m_room->markRead();
    }
}

void ComposerController::sendBuzz()
{
    buzzTask();
}

QCoro::Task<> ComposerController::buzzTask()
{
    if (m_sending || !m_room)
        co_return;
    if (m_lastBuzzMs) {
        // Worked out from the time since the last buzz. While seconds remain, the user is told how
        // many and the dialog is not opened.
        const int left = buzzSecondsLeft(clock().nowMs() - *m_lastBuzzMs);
        if (left > 0) {
            Q_EMIT errorRaised(u"Chờ "_s + QString::number(left) + u"s rồi gửi báo khẩn cấp tiếp"_s);
            co_return;
        }
    }
    // Without a confirm function no buzz is sent, because it must not go out unasked.
    if (!m_confirm)
        co_return;
    QPointer<ComposerController> self(this);
    const QString peer = m_room->hasGroup() ? m_room->title() : u"người này"_s;
    const bool yes = co_await m_confirm(u"Gửi báo khẩn cấp?"_s,
                                        u"Sẽ rung chuông báo động cho "_s + peer
                                            + u", kể cả khi họ đang tắt thông báo. Chỉ dùng khi thực sự cần trả lời gấp."_s);
    // The dialog can stay open for long, so composer, room and message list are all checked again
    // after it.
    if (!yes || !self || !m_room || !m_room->messages())
        co_return;
    // The waiting period starts before the send, not after it: m_sending is not set for a buzz, so
    // this is what holds back a second one meanwhile.
    m_lastBuzzMs = clock().nowMs();
    QPointer<MessagesNotifier> messages = m_room->messages();
    QJsonObject metadata;
    metadata.insert(u"kind"_s, u"buzz"_s);
    const bool ok = co_await messages->sendText(u"🔔 Thông báo khẩn cấp"_s, Message::kTypeText, metadata, std::nullopt);
    if (!self)
        co_return;
    if (ok) {
        if (m_room)
            m_room->markRead();
        co_return;
    }
    // A buzz that failed does not count, so the user can try again at once.
    m_lastBuzzMs.reset();
    Q_EMIT errorRaised(u"Gửi báo khẩn cấp thất bại"_s);
}

} // namespace kv
