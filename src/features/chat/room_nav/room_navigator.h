#pragma once

#include "features/chat/room_nav/in_chat_search.h"
#include "features/chat/room_nav/pinned_banner.h"

#include "features/chat/room/chat_room_controller.h"

#include <QObject>
#include <QPointer>
#include <QString>

namespace kv {

class MessagesNotifier;

// Where the room's list should be: older pages as the reader nears the old end, the jump-to-latest
// button, following new messages, the first settle of a forward list, the route's jump, jumps to a
// replied or pinned message (loading it when needed) and the highlight that follows them. The view
// reports its position and carries out the moves this object asks for; the decisions are made here.
class RoomNavigator : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool showJumpToLatest READ showJumpToLatest NOTIFY jumpButtonChanged)
    Q_PROPERTY(QString highlightId READ highlightId NOTIFY highlightChanged)
    Q_PROPERTY(bool highlightFading READ highlightFading NOTIFY highlightChanged)
    Q_PROPERTY(QString pendingJumpId READ pendingJumpId NOTIFY pendingChanged)
    Q_PROPERTY(kv::InChatSearch *search READ search CONSTANT)
    Q_PROPERTY(kv::PinnedBanner *pinned READ pinned CONSTANT)

public:
    static constexpr qreal kLoadMoreWithinPx = 300;
    static constexpr qreal kJumpButtonBeyondPx = 320;
    static constexpr qreal kFollowWithinPx = 400;
    static constexpr qint64 kFadeAfterMs = 1800;
    static constexpr qint64 kClearAfterMs = 2500;

    explicit RoomNavigator(QObject *parent = nullptr);
    ~RoomNavigator() override;

    void setRoom(ChatRoomController *room);
    ChatRoomController *room() const { return m_room; }

    bool showJumpToLatest() const { return m_showJump; }
    const QString &highlightId() const { return m_highlightId; }
    bool highlightFading() const { return m_fading; }
    const QString &pendingJumpId() const { return m_pendingJumpId; }
    InChatSearch *search() const { return m_search; }
    PinnedBanner *pinned() const { return m_pinned; }

    // Every change of the list's position: distances in px from the newest and from the oldest end.
    Q_INVOKABLE void onScroll(qreal fromNewest, qreal fromOldest);
    // Highlights a message and asks the view to bring it into view.
    Q_INVOKABLE void highlight(const QString &messageId);
    // The view placed the highlighted message, or gave up on it: the highlight's timers start.
    Q_INVOKABLE void arrived();
    // A tap on a reply quote: the replied message, loaded first when it is not.
    Q_INVOKABLE void jumpToReply(const QString &messageId);
    // After the room's first frame: a route with a search text opens the search with it (searching at
    // once, or once the route's jump target is loaded).
    Q_INVOKABLE void startFromRoute();

Q_SIGNALS:
    void jumpButtonChanged();
    void highlightChanged();
    void pendingChanged();
    // The view goes to the newest end (a forward list settles there over a few frames).
    void toNewestRequested();
    // The view brings a loaded message into view; `highlighted` asks for arrived() afterwards.
    void bringIntoView(const QString &messageId, bool highlighted);

private:
    void attachMessages();
    void onMessagesChanged();
    // A forward list (a notification channel) opens at its newest post once, when its messages have
    // loaded and the room is known to be one, whichever comes last.
    void settleAtNewest();
    void jumpOrSearch(const QString &messageId);
    bool loaded(const QString &messageId) const;

    QPointer<ChatRoomController> m_room;
    QPointer<MessagesNotifier> m_messages;
    InChatSearch *m_search;
    PinnedBanner *m_pinned;
    bool m_showJump = false;
    qreal m_fromNewest = 0;
    QString m_newestId;
    bool m_bottomSettled = false;
    bool m_jumpToHandled = false;
    QString m_pendingJumpId;
    QString m_highlightId;
    bool m_fading = false;
};

} // namespace kv
