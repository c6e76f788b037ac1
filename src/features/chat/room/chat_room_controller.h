#pragma once

#include "features/chat/models/group.h"
#include "features/chat/models/message.h"
#include "features/chat/providers/messages_notifier.h"
#include "features/chat/room/chat_row_model.h"
#include "features/chat/room/room_flags.h"
#include "state/provider.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace kv {

class GroupReadStatesNotifier;
class CallController;

// The page state of one open chat room: which room it is, what its kind allows, the header's texts,
// the list's rows, the composer's reply target and the read mark. One per open room, made by the room's
// view; it watches the group, its members, the DM peer's presence and last read, the group's call and
// read states, and the messages, through the window's provider container.
class ChatRoomController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString groupId READ groupId WRITE setGroupId NOTIFY groupIdChanged)
    Q_PROPERTY(bool embedded READ embedded WRITE setEmbedded NOTIFY embeddedChanged)
    Q_PROPERTY(QString jumpTo READ jumpTo WRITE setJumpTo NOTIFY groupIdChanged)
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY groupIdChanged)

    Q_PROPERTY(bool hasGroup READ hasGroup NOTIFY headerChanged)
    Q_PROPERTY(QString title READ title NOTIFY headerChanged)
    Q_PROPERTY(QString avatarUrl READ avatarUrl NOTIFY headerChanged)
    Q_PROPERTY(QString groupType READ groupType NOTIFY headerChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY headerChanged)
    Q_PROPERTY(kv::ChatRoomController::Dot statusDot READ statusDot NOTIFY headerChanged)
    Q_PROPERTY(kv::ChatRoomController::Dot avatarRing READ avatarRing NOTIFY headerChanged)

    Q_PROPERTY(bool locked READ locked NOTIFY flagsChanged)
    Q_PROPERTY(bool composerShown READ composerShown NOTIFY flagsChanged)
    Q_PROPERTY(bool composerLocked READ composerLocked NOTIFY flagsChanged)
    Q_PROPERTY(bool senderNamesShown READ senderNamesShown NOTIFY flagsChanged)
    Q_PROPERTY(bool reverseList READ reverseList NOTIFY flagsChanged)
    Q_PROPERTY(bool notificationChannel READ notificationChannel NOTIFY flagsChanged)
    Q_PROPERTY(bool topicGroup READ topicGroup NOTIFY flagsChanged)
    Q_PROPERTY(bool dmRoom READ dmRoom NOTIFY flagsChanged)
    Q_PROPERTY(QString lockNotice READ lockNotice NOTIFY flagsChanged)
    // A topic group shows "Chủ đề mới" instead of the composer until pressed (or while answering).
    Q_PROPERTY(bool newTopicButtonShown READ newTopicButtonShown NOTIFY flagsChanged)
    Q_PROPERTY(bool newTopicOpen READ newTopicOpen WRITE setNewTopicOpen NOTIFY flagsChanged)

    Q_PROPERTY(bool hasReplyTo READ hasReplyTo NOTIFY replyChanged)
    Q_PROPERTY(kv::Message replyTo READ replyToOrEmpty NOTIFY replyChanged)
    Q_PROPERTY(bool hasEditing READ hasEditing NOTIFY replyChanged)
    Q_PROPERTY(kv::Message editing READ editingOrEmpty NOTIFY replyChanged)

    Q_PROPERTY(kv::MessagesNotifier *messages READ messages NOTIFY messagesChanged)
    Q_PROPERTY(kv::ChatRowModel *rows READ rows CONSTANT)
    Q_PROPERTY(bool dragOverList READ dragOverList WRITE setDragOverList NOTIFY dragChanged)

public:
    enum Dot { NoDot, Red, Green };
    Q_ENUM(Dot)

    explicit ChatRoomController(QObject *parent = nullptr);
    ~ChatRoomController() override;

    // Starts watching through `container` (once; the view calls it when it is complete). Marks the
    // room as the open chat.
    void attach(ProviderContainer *container);

    const QString &groupId() const { return m_groupId; }
    void setGroupId(const QString &id);
    bool embedded() const { return m_embedded; }
    void setEmbedded(bool v);
    const QString &jumpTo() const { return m_jumpTo; }
    void setJumpTo(const QString &v) { m_jumpTo = v; }
    const QString &search() const { return m_search; }
    void setSearch(const QString &v) { m_search = v; }

    bool hasGroup() const { return m_group.has_value(); }
    QString title() const;
    QString avatarUrl() const;
    QString groupType() const;
    QString statusText() const { return m_status.text; }
    Dot statusDot() const { return Dot(m_status.dot); }
    Dot avatarRing() const;

    const RoomFlags &flags() const { return m_flags; }
    bool locked() const { return m_flags.locked; }
    bool composerShown() const { return m_flags.composerShown; }
    bool composerLocked() const { return m_flags.composerLocked; }
    bool senderNamesShown() const { return m_flags.senderNamesShown; }
    bool reverseList() const { return m_flags.reverseList; }
    bool notificationChannel() const { return m_flags.notificationChannel; }
    bool topicGroup() const { return m_flags.topic; }
    bool dmRoom() const { return m_flags.dm; }
    QString lockNotice() const { return roomLockNotice(m_flags); }
    bool newTopicButtonShown() const;
    bool newTopicOpen() const { return m_newTopicOpen; }
    void setNewTopicOpen(bool v);

    bool hasReplyTo() const { return m_replyTo.has_value(); }
    Message replyToOrEmpty() const { return m_replyTo.value_or(Message()); }
    bool hasEditing() const { return m_editing.has_value(); }
    Message editingOrEmpty() const { return m_editing.value_or(Message()); }
    // The composer's targets (the composer fills in the rest of their handling).
    Q_INVOKABLE void setReplyTo(const kv::Message &message);
    Q_INVOKABLE void setEditing(const kv::Message &message);
    Q_INVOKABLE void clearReplyAndEdit();
    // Ends one target and leaves the other (an edit saved while replying keeps the reply for later).
    Q_INVOKABLE void clearReplyTo();
    Q_INVOKABLE void clearEditing();
    // A post's thread opened: its comments are written there, so a room comment on that post ends.
    Q_INVOKABLE void topicOpened(const QString &postId);

    MessagesNotifier *messages() const { return m_messages; }
    ProviderContainer *container() const { return m_container; }
    ChatRowModel *rows() const { return m_rows; }
    bool dragOverList() const { return m_dragOverList; }
    void setDragOverList(bool v);

    // Marks the room read through the group list (which limits how often it writes).
    Q_INVOKABLE void markRead();
    // Drops the room's messages so that they load again from the start.
    Q_INVOKABLE void retry();
    Q_INVOKABLE void addReaction(const QString &messageId, const QString &key);
    // The desktop has no haptic engine: the light tap of a swipe is a hook that does nothing.
    Q_INVOKABLE void hapticTap() {}

Q_SIGNALS:
    void groupIdChanged();
    void embeddedChanged();
    void headerChanged();
    void flagsChanged();
    void replyChanged();
    void messagesChanged();
    void dragChanged();
    // The composer's input should take the focus (a reply was started, "Chủ đề mới" pressed).
    void focusComposerRequested();

private:
    void watchGroup();
    void watchPeer(const QString &peerId);
    void watchMessages();
    void update();
    void onLifecycle();

    ProviderContainer *m_container = nullptr;
    QString m_groupId;
    bool m_embedded = false;
    QString m_jumpTo;
    QString m_search;
    QString m_userId;
    std::optional<GroupWithPreview> m_group;
    std::optional<QList<Profile>> m_members;
    QString m_peerId;
    bool m_peerOnline = false;
    std::optional<QDateTime> m_peerLastSeen;
    std::optional<QDateTime> m_peerLastRead;
    std::optional<QString> m_activeCallType;
    RoomFlags m_flags;
    HeaderStatus m_status;
    bool m_newTopicOpen = false;
    std::optional<Message> m_replyTo;
    std::optional<Message> m_editing;
    bool m_dragOverList = false;
    bool m_markedOnce = false;
    std::optional<int> m_lastLifecycle;
    QPointer<MessagesNotifier> m_messages;
    QPointer<GroupReadStatesNotifier> m_readStates;
    QPointer<CallController> m_calls;
    ChatRowModel *m_rows = nullptr;
    std::vector<ProviderSubscription> m_subs;
    std::vector<ProviderSubscription> m_peerSubs;
    ProviderSubscription m_messagesSub;
};

} // namespace kv
