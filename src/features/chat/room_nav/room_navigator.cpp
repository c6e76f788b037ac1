/*
 * Turns changes of the room, its messages and the scroll position into requests the view carries
 * out by signal. setRoom() wires the room, attachMessages() follows its notifier, and
 * onMessagesChanged() then refreshes the banner, follows new messages, settles a forward list and
 * completes jumps. A jump to a message that is not loaded leaves its id pending until a later
 * change of the messages brings it. Highlights end by timers that start in arrived().
 */
#include "features/chat/room_nav/room_navigator.h"

#include "features/chat/providers/messages_notifier.h"
#include "features/chat/room/chat_room_controller.h"
#include "utils/clock.h"

namespace kv {

RoomNavigator::RoomNavigator(QObject *parent)
    : QObject(parent), m_search(new InChatSearch(this)), m_pinned(new PinnedBanner(this))
{
}

RoomNavigator::~RoomNavigator() = default;

void RoomNavigator::setRoom(ChatRoomController *room)
{
    if (m_room == room)
        return;
    // Cuts every connection from the old room to this object, the lambda's included.
    if (m_room)
        disconnect(m_room, nullptr, this, nullptr);
    m_room = room;
    if (room) {
        m_search->setGroupId(room->groupId());
        connect(room, &ChatRoomController::messagesChanged, this, &RoomNavigator::attachMessages);
        // Queued: the list takes the room's new direction first.
        connect(room, &ChatRoomController::flagsChanged, this, &RoomNavigator::settleAtNewest, Qt::QueuedConnection);
        connect(room, &ChatRoomController::groupIdChanged, this,
                [this] { m_search->setGroupId(m_room ? m_room->groupId() : QString()); });
    }
    // Runs for a null room too: the old notifier is let go and the banner empties.
    attachMessages();
}

void RoomNavigator::attachMessages()
{
    MessagesNotifier *messages = m_room ? m_room->messages() : nullptr;
    if (m_messages == messages)
        return;
    if (m_messages)
        disconnect(m_messages, nullptr, this, nullptr);
    m_messages = messages;
    m_search->setMessages(messages);
    if (messages)
        connect(messages, &MessagesNotifier::messagesChanged, this, &RoomNavigator::onMessagesChanged);
    // Run once by hand, since the notifier may hold messages whose signal went by before the
    // connection.
    onMessagesChanged();
}

bool RoomNavigator::loaded(const QString &messageId) const
{
    return m_messages && !messageId.isEmpty() && m_messages->messageById(messageId).has_value();
}

void RoomNavigator::onScroll(qreal fromNewest, qreal fromOldest)
{
    // Kept for onMessagesChanged(), which needs the reader's distance when a message arrives.
    m_fromNewest = fromNewest;
    // A channel's list starts at its top and is only then brought to the newest post: that first top
    // is no reader's, and asks for no older page.
    const bool placed = !m_room || m_room->reverseList() || m_bottomSettled || !m_room->jumpTo().isEmpty();
    if (placed && fromOldest <= kLoadMoreWithinPx && m_messages && m_messages->count() > 0)
        m_messages->loadMore();
    const bool show = fromNewest > kJumpButtonBeyondPx;
    if (show != m_showJump) {
        m_showJump = show;
        Q_EMIT jumpButtonChanged();
    }
}

void RoomNavigator::onMessagesChanged()
{
    // The newest id stays as it was, so a reload ending on the same newest message asks for no
    // scroll.
    if (!m_messages || m_messages->isLoading()) {
        m_pinned->update({});
        return;
    }
    const QList<Message> list = m_messages->messages();
    m_pinned->update(list);
    if (list.isEmpty())
        return;

    // Older pages leave the first entry alone, so loading them never counts as a new message.
    const Message &newest = list.first();
    if (newest.id() != m_newestId) {
        const bool first = m_newestId.isEmpty();
        m_newestId = newest.id();
        // The user's own message is followed from anywhere, another's only below 400 px from the
        // newest end: at 390 the list moves, at 400 it stays. The first list and system messages
        // are not followed here.
        if (!first && newest.contentType() != Message::kTypeSystem
            && (newest.senderId() == m_messages->userId() || m_fromNewest < kFollowWithinPx))
            Q_EMIT toNewestRequested();
    }

    settleAtNewest();

    if (!m_pendingJumpId.isEmpty() && loaded(m_pendingJumpId)) {
        const QString id = m_pendingJumpId;
        // Cleared before the jump, so the next change of the messages does not repeat it.
        m_pendingJumpId.clear();
        Q_EMIT pendingChanged();
        jumpOrSearch(id);
    }

    const QString jumpTo = m_room ? m_room->jumpTo() : QString();
    if (!jumpTo.isEmpty() && !m_jumpToHandled) {
        // Set first, so the route's jump starts once even if the calls below change the messages
        // again.
        m_jumpToHandled = true;
        if (loaded(jumpTo)) {
            jumpOrSearch(jumpTo);
        } else {
            // Recorded before the load is asked for, so that a list arriving at once already finds
            // it.
            m_pendingJumpId = jumpTo;
            Q_EMIT pendingChanged();
            m_messages->jumpToMessage(jumpTo);
        }
    }
}

void RoomNavigator::settleAtNewest()
{
    if (m_bottomSettled || !m_room || m_room->reverseList() || !m_room->jumpTo().isEmpty())
        return;
    if (!m_messages || m_messages->isLoading() || m_messages->count() == 0)
        return;
    // From here on onScroll() takes the top of a forward list as the reader's own position and
    // loads older pages there.
    m_bottomSettled = true;
    Q_EMIT toNewestRequested();
}

void RoomNavigator::jumpOrSearch(const QString &messageId)
{
    // After the list has taken the new rows.
    QPointer<RoomNavigator> self(this);
    QMetaObject::invokeMethod(this, [self, messageId] {
        if (!self)
            return;
        // The search text is read when the queued call runs; with one, the search opens at the
        // message instead of a plain highlight.
        const QString search = self->m_room ? self->m_room->search().trimmed() : QString();
        if (!search.isEmpty())
            self->m_search->openAt(search, messageId);
        else
            self->highlight(messageId);
    }, Qt::QueuedConnection);
}

void RoomNavigator::highlight(const QString &messageId)
{
    m_highlightId = messageId;
    // An earlier highlight may have been fading still.
    m_fading = false;
    Q_EMIT highlightChanged();
    if (loaded(messageId))
        Q_EMIT bringIntoView(messageId, true);
    else
        arrived();
}

void RoomNavigator::arrived()
{
    // The timers of an earlier highlight are not cancelled: they end a later one too.
    QPointer<RoomNavigator> self(this);
    clock().schedule(kFadeAfterMs, [self] {
        if (self && !self->m_highlightId.isEmpty()) {
            self->m_fading = true;
            Q_EMIT self->highlightChanged();
        }
    });
    clock().schedule(kClearAfterMs, [self] {
        if (self && !self->m_highlightId.isEmpty()) {
            self->m_highlightId.clear();
            self->m_fading = false;
            Q_EMIT self->highlightChanged();
        }
    });
}

void RoomNavigator::jumpToReply(const QString &messageId)
{
    if (messageId.isEmpty() || !m_messages)
        return;
    if (loaded(messageId)) {
        highlight(messageId);
        return;
    }
    // Replaces a jump still pending; onMessagesChanged() finishes it once the message is loaded.
    m_pendingJumpId = messageId;
    Q_EMIT pendingChanged();
    m_messages->jumpToMessage(messageId);
}

void RoomNavigator::startFromRoute()
{
    if (!m_room)
        return;
    const QString text = m_room->search().trimmed();
    if (text.isEmpty())
        return;
    m_search->openSearch();
    if (m_room->jumpTo().isEmpty())
        m_search->textEdited(text);
    else
        m_search->prefill(m_room->search()); // the jump searches once its target is loaded
}

} // namespace kv
