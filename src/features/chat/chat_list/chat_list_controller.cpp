#include "features/chat/chat_list/chat_list_controller.h"

#include "features/chat/chat_list/direct_chat_resolver.h"
#include "features/chat/providers/all_groups_notifier.h"
#include "providers/current_user.h"
#include "providers/profiles_providers.h"

#include <utility>

namespace kv {

ChatListController::ChatListController(QObject *parent) : PaneListController(parent) {}

ChatListController::~ChatListController() = default;

void ChatListController::attach(ProviderContainer *container)
{
    if (!attachPane(container))
        return;
    QPointer<ChatListController> self(this);
    keep(container->listen<QString>(currentUserIdProvider, [self](const std::shared_ptr<QString> &id) {
        if (!self)
            return;
        self->m_me = id ? *id : QString();
        self->m_source.setProfiles(self->m_allProfiles, self->m_me);
        self->rebuild();
    }, true));
    keep(container->listen<AsyncValue<QList<Profile>>>(
        allProfilesProvider, [self](const std::shared_ptr<AsyncValue<QList<Profile>>> &v) {
            if (!self)
                return;
            self->m_allProfiles = v && v->hasValue() ? v->value() : QList<Profile>();
            self->m_source.setProfiles(self->m_allProfiles, self->m_me);
            self->rebuild();
        }, true));
    keep(container->listen<AsyncValue<QList<GroupWithPreview>>>(
        chatGroupsProvider, [self](const std::shared_ptr<AsyncValue<QList<GroupWithPreview>>> &v) {
            if (!self)
                return;
            self->m_groupsLoaded = v && v->hasValue();
            self->m_groupsFailed = v && !v->hasValue() && v->hasError();
            self->m_source.setGroups(self->m_groupsLoaded ? v->value() : QList<GroupWithPreview>());
            self->rebuild();
        }, true));
    keep(container->listen<DirectChatResolver>(
        directChatResolverProvider, [self](const std::shared_ptr<DirectChatResolver> &r) { if (self) self->watchResolver(r); }, true));
}

void ChatListController::watchResolver(const std::shared_ptr<DirectChatResolver> &resolver)
{
    if (m_resolver)
        disconnect(m_resolver, nullptr, this, nullptr);
    m_resolver = resolver.get();
    if (m_resolver) {
        connect(m_resolver, &DirectChatResolver::pendingChanged, this, &ChatListController::pendingUserIdChanged);
        // Only what this page asked for: other views share the resolver.
        connect(m_resolver, &DirectChatResolver::resolved, this, [this](const QString &userId, const QString &groupId) {
            if (userId == std::exchange(m_requestedUserId, QString()))
                openChat(groupId);
        });
        connect(m_resolver, &DirectChatResolver::failed, this, [this](const QString &userId, const QString &message) {
            if (userId == std::exchange(m_requestedUserId, QString()))
                Q_EMIT errorRaised(message);
        });
    }
    Q_EMIT pendingUserIdChanged();
}

QString ChatListController::pendingUserId() const
{
    return m_resolver ? m_resolver->pendingUserId() : QString();
}

void ChatListController::setFilter(ChatFilter filter)
{
    if (filter < ChatFilterKind::All || filter > ChatFilterKind::Direct || filter == m_filter)
        return;
    m_filter = filter;
    Q_EMIT filterChanged();
    rebuild();
}

void ChatListController::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    m_query = query;
    Q_EMIT queryChanged();
    rebuild();
}

void ChatListController::setShown(ChatListShown::Value shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    Q_EMIT shownChanged();
}

void ChatListController::rebuild()
{
    if (!m_groupsLoaded) {
        m_rows.setRows({});
        m_members.setMembers({});
        setShown(m_groupsFailed ? ChatListShown::Failed : ChatListShown::Loading);
        return;
    }
    const ChatListBuild build = buildChatList(m_source, m_filter, m_query, selectedId());
    m_members.setMembers(build.members);
    m_rows.setRows(build.rows);
    setShown(build.shown);
}

void ChatListController::openDirectChat(const QString &userId)
{
    if (!m_resolver || m_resolver->isBusy())
        return;
    m_requestedUserId = userId; // before the start: a listed chat answers at once
    if (!m_resolver->start(userId))
        m_requestedUserId.clear();
}

void ChatListController::refresh()
{
    if (!container())
        return;
    if (const std::shared_ptr<AllGroupsNotifier> list = container()->read(allGroupsProvider))
        list->refresh();
}

} // namespace kv
