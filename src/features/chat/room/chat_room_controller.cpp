#include "features/chat/room/chat_room_controller.h"

#include "features/calls/providers/call_providers.h"
#include "features/chat/providers/active_chat.h"
#include "features/chat/providers/all_groups_notifier.h"
#include "features/chat/providers/chat_drafts.h"
#include "features/chat/providers/group_read_states.h"
#include "features/chat/providers/messages_notifier.h"
#include "features/chat/room/chat_row_model.h"
#include "providers/app_visibility.h"
#include "providers/current_user.h"
#include "providers/presence.h"
#include "providers/profiles_providers.h"

namespace kv {

ChatRoomController::ChatRoomController(QObject *parent) : QObject(parent), m_rows(new ChatRowModel(this))
{
    connect(&appVisibilitySource(), &AppVisibilitySource::lifecycleStateChanged, this,
            &ChatRoomController::onLifecycle);
}

ChatRoomController::~ChatRoomController()
{
    disconnect(&appVisibilitySource(), nullptr, this, nullptr);
    if (m_container && !m_groupId.isEmpty())
        clearActiveChatGroupId(m_groupId);
    m_rows->setSource(nullptr);
}

void ChatRoomController::setGroupId(const QString &id)
{
    if (m_groupId == id)
        return;
    m_groupId = id;
    Q_EMIT groupIdChanged();
    if (m_container)
        watchGroup();
}

void ChatRoomController::setEmbedded(bool v)
{
    if (m_embedded == v)
        return;
    m_embedded = v;
    Q_EMIT embeddedChanged();
}

void ChatRoomController::attach(ProviderContainer *container)
{
    if (m_container || !container)
        return;
    m_container = container;
    watchGroup();
}

void ChatRoomController::watchGroup()
{
    m_subs.clear();
    m_peerSubs.clear();
    m_messagesSub = {};
    m_group.reset();
    m_members.reset();
    m_peerId.clear();
    if (!m_container || m_groupId.isEmpty()) {
        update();
        return;
    }
    setActiveChatGroupId(m_groupId);
    ProviderContainer &c = *m_container;
    QPointer<ChatRoomController> self(this);

    m_subs.push_back(c.listen<QString>(currentUserIdProvider, [self](const std::shared_ptr<QString> &id) {
        if (self) {
            self->m_userId = id ? *id : QString();
            self->update();
        }
    }, true));
    m_subs.push_back(c.listen<std::optional<GroupWithPreview>>(
        groupByIdProvider(m_groupId), [self](const std::shared_ptr<std::optional<GroupWithPreview>> &g) {
            if (!self)
                return;
            self->m_group = g ? *g : std::nullopt;
            const QString peer = self->m_group && self->m_group->isDm() ? self->m_group->dmPeerIdText() : QString();
            if (peer != self->m_peerId)
                self->watchPeer(peer);
            self->update();
        }, true));
    m_subs.push_back(c.listen<AsyncValue<QList<Profile>>>(
        groupMembersProvider(m_groupId), [self](const std::shared_ptr<AsyncValue<QList<Profile>>> &v) {
            if (!self)
                return;
            self->m_members = v && v->hasValue() && !v->isLoading() ? std::optional(v->value()) : std::nullopt;
            self->update();
        }, true));
    m_subs.push_back(c.listen<std::optional<QDateTime>>(
        dmPeerLastReadProvider(m_groupId), [self](const std::shared_ptr<std::optional<QDateTime>> &v) {
            if (!self)
                return;
            self->m_peerLastRead = v ? *v : std::nullopt;
            self->update();
        }, true));
    m_subs.push_back(c.listen<CallController>(activeCallProvider, [self](const std::shared_ptr<CallController> &calls) {
        if (!self)
            return;
        if (self->m_calls)
            disconnect(self->m_calls, nullptr, self, nullptr);
        self->m_calls = calls.get();
        if (calls)
            connect(calls.get(), &CallController::stateChanged, self, &ChatRoomController::update);
        self->update();
    }, true));
    m_subs.push_back(c.listen<GroupReadStatesNotifier>(
        groupReadStatesProvider(m_groupId), [self](const std::shared_ptr<GroupReadStatesNotifier> &n) {
            if (!self)
                return;
            if (self->m_readStates)
                disconnect(self->m_readStates, nullptr, self, nullptr);
            self->m_readStates = n.get();
            if (n)
                connect(n.get(), &GroupReadStatesNotifier::stateChanged, self, &ChatRoomController::update);
            self->update();
        }, true));
    watchMessages();
    update();
}

void ChatRoomController::watchMessages()
{
    QPointer<ChatRoomController> self(this);
    m_messagesSub = m_container->listen<MessagesNotifier>(
        messagesProvider(m_groupId), [self](const std::shared_ptr<MessagesNotifier> &n) {
            if (!self)
                return;
            self->m_messages = n.get();
            self->m_rows->setSource(n.get());
            Q_EMIT self->messagesChanged();
        }, true);
}

void ChatRoomController::watchPeer(const QString &peerId)
{
    m_peerSubs.clear();
    m_peerId = peerId;
    m_peerOnline = false;
    m_peerLastSeen.reset();
    if (peerId.isEmpty() || !m_container)
        return;
    QPointer<ChatRoomController> self(this);
    m_peerSubs.push_back(m_container->listen<bool>(isUserOnlineProvider(peerId), [self](const std::shared_ptr<bool> &v) {
        if (self) {
            self->m_peerOnline = v && *v;
            self->update();
        }
    }, true));
    m_peerSubs.push_back(m_container->listen<std::optional<QDateTime>>(
        userLastSeenProvider(peerId), [self](const std::shared_ptr<std::optional<QDateTime>> &v) {
            if (self) {
                self->m_peerLastSeen = v ? *v : std::nullopt;
                self->update();
            }
        }, true));
}

void ChatRoomController::update()
{
    RoomFlagsInput in;
    if (m_group)
        in.type = m_group->type();
    in.membersLoaded = m_members.has_value();
    in.hasReplyOrEdit = m_replyTo.has_value() || m_editing.has_value();
    if (m_members) {
        for (const Profile &p : *m_members) {
            if (p.id() == m_userId)
                in.myGroupRole = p.role();
            if (!m_peerId.isEmpty() && p.id() == m_peerId) {
                in.peerKnown = true;
                in.peerStatus = p.status();
            }
        }
    }
    const RoomFlags flags = roomFlags(in);

    HeaderStatusInput hs;
    hs.type = in.type;
    if (m_calls && m_calls->state() && m_calls->state()->call.groupId() == m_groupId
        && m_calls->state()->call.status() == u"active")
        hs.activeCallType = m_calls->state()->call.callType();
    hs.peerOnline = m_peerOnline;
    hs.peerLastSeen = m_peerLastSeen;
    if (m_members)
        hs.memberCount = int(m_members->size());
    m_status = headerStatus(hs);
    Q_EMIT headerChanged();

    if (!(flags == m_flags)) {
        m_flags = flags;
        Q_EMIT flagsChanged();
    }

    ChatRowModel::Settings s;
    s.userId = m_userId;
    s.notificationChannel = flags.notificationChannel;
    s.topic = flags.topic;
    s.senderNamesShown = flags.senderNamesShown;
    s.locked = flags.locked;
    if (flags.senderNamesShown) {
        if (m_readStates && m_readStates->state().hasValue() && !m_readStates->state().isLoading())
            s.readers = m_readStates->state().value();
    } else if (m_group) {
        s.readers = dmPeerReader(m_group->dmPeerIdText(), m_group->dmPeerName().value_or(QString()),
                                 m_group->dmPeerAvatarUrl().value_or(QString()), m_peerLastRead);
    }
    m_rows->setSettings(s);
}

QString ChatRoomController::title() const
{
    return m_group ? m_group->displayName() : QStringLiteral("Đang tải…");
}

QString ChatRoomController::avatarUrl() const
{
    return m_group ? m_group->displayAvatarText() : QString();
}

QString ChatRoomController::groupType() const
{
    return m_group ? m_group->type() : QString();
}

ChatRoomController::Dot ChatRoomController::avatarRing() const
{
    if (m_status.dot == HeaderStatus::Red)
        return Red;
    return m_peerOnline && m_flags.dm ? Green : NoDot;
}

bool ChatRoomController::newTopicButtonShown() const
{
    return m_flags.topic && !m_newTopicOpen && !m_replyTo && !m_editing;
}

void ChatRoomController::setNewTopicOpen(bool v)
{
    if (m_newTopicOpen == v)
        return;
    m_newTopicOpen = v;
    Q_EMIT flagsChanged();
    if (v)
        Q_EMIT focusComposerRequested();
}

void ChatRoomController::setReplyTo(const Message &message)
{
    m_replyTo = message;
    Q_EMIT replyChanged();
    update();
    Q_EMIT flagsChanged();
    Q_EMIT focusComposerRequested();
}

void ChatRoomController::setEditing(const Message &message)
{
    m_editing = message;
    Q_EMIT replyChanged();
    update();
    Q_EMIT flagsChanged();
}

void ChatRoomController::clearReplyAndEdit()
{
    if (!m_replyTo && !m_editing)
        return;
    m_replyTo.reset();
    m_editing.reset();
    Q_EMIT replyChanged();
    update();
    Q_EMIT flagsChanged();
}

void ChatRoomController::clearReplyTo()
{
    if (!m_replyTo)
        return;
    m_replyTo.reset();
    Q_EMIT replyChanged();
    update();
    Q_EMIT flagsChanged();
}

void ChatRoomController::topicOpened(const QString &postId)
{
    if (m_replyTo && m_replyTo->id() == postId)
        clearReplyTo();
}

void ChatRoomController::clearEditing()
{
    if (!m_editing)
        return;
    m_editing.reset();
    Q_EMIT replyChanged();
    update();
    Q_EMIT flagsChanged();
}

void ChatRoomController::setDragOverList(bool v)
{
    v = v && !m_flags.locked;
    if (m_dragOverList == v)
        return;
    m_dragOverList = v;
    Q_EMIT dragChanged();
}

void ChatRoomController::markRead()
{
    if (!m_container || m_groupId.isEmpty())
        return;
    if (const std::shared_ptr<AllGroupsNotifier> groups = m_container->read(allGroupsProvider))
        groups->markRead(m_groupId);
}

void ChatRoomController::retry()
{
    if (!m_container || m_groupId.isEmpty())
        return;
    m_container->invalidate(messagesProvider(m_groupId));
}

void ChatRoomController::addReaction(const QString &messageId, const QString &key)
{
    if (m_messages)
        m_messages->addReaction(messageId, key);
}

void ChatRoomController::onLifecycle()
{
    const std::optional<AppLifecycleState> state = appVisibilitySource().lifecycleState();
    if (!state || !m_container)
        return;
    if (*state == AppLifecycleState::resumed) {
        markRead();
    } else if (*state == AppLifecycleState::inactive || *state == AppLifecycleState::hidden) {
        if (const std::shared_ptr<ChatDraftsController> drafts = m_container->read(chatDraftsProvider))
            drafts->flush();
    }
}

} // namespace kv
