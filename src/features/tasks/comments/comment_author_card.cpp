/*
 * Finds the groups that the current user shares with a comment's author and opens chats from the
 * author's card. attach() and setUserId() may come in either order; start() runs its work once,
 * when both are known. The shared groups need two answers, the author's memberships from the
 * database and the user's own group list, and meet() combines them when both are in or one has
 * failed. Direct chats go through the resolver, whose signals report back to the card.
 */
#include "features/tasks/comments/comment_author_card.h"

#include "features/chat/chat_list/direct_chat_resolver.h"
#include "features/chat/providers/all_groups_notifier.h"
#include "features/chat/providers/chat_pane.h"
#include "router/router_provider.h"
#include "supabase/supabase_client.h"
#include "utils/log.h"

#include <QJsonArray>
#include <QSet>
#include <QUrl>

namespace kv {

using namespace Qt::Literals::StringLiterals;

CommentAuthorCardState::CommentAuthorCardState(QObject *parent) : QObject(parent) {}

CommentAuthorCardState::~CommentAuthorCardState() = default;

void CommentAuthorCardState::attach(ProviderContainer *container)
{
    if (!container || m_container)
        return;
    m_container = container;
    start();
}

void CommentAuthorCardState::setUserId(const QString &id)
{
    if (id == m_userId)
        return;
    m_userId = id;
    Q_EMIT userIdChanged();
    start();
}

void CommentAuthorCardState::start()
{
    if (m_started || !m_container || m_userId.isEmpty())
        return;
    m_started = true;
    m_subs.push_back(m_container->listen<DirectChatResolver>(directChatResolverProvider, {}));
    if (const std::shared_ptr<DirectChatResolver> resolver = m_container->read(directChatResolverProvider)) {
        m_resolver = resolver.get();
        connect(resolver.get(), &DirectChatResolver::resolved, this, [this](const QString &user, const QString &group) {
            // The signals carry the user they concern. The card reacts only to its own author and
            // only while its own request is open, so answers meant for someone else are ignored.
            if (user != m_userId || !m_openingDm)
                return;
            Q_EMIT chatReady(group);
        });
        connect(resolver.get(), &DirectChatResolver::failed, this, [this](const QString &user, const QString &message) {
            if (user != m_userId || !m_openingDm)
                return;
            // Cleared before the message goes out, so openDm() can be tried again.
            setOpeningDm(false);
            Q_EMIT errorToast(message);
        });
    }
    m_subs.push_back(m_container->listen<AllGroupsNotifier>(allGroupsProvider, {}));
    if (const std::shared_ptr<AllGroupsNotifier> all = m_container->read(allGroupsProvider))
        connect(all.get(), &AllGroupsNotifier::stateChanged, this, &CommentAuthorCardState::meet);
    loadSharedGroups();
}

QCoro::Task<> CommentAuthorCardState::loadSharedGroups()
{
    QPointer<CommentAuthorCardState> self(this);
    supabase::SupabaseClient *client = supabase::supabaseClient();
    if (!client) {
        // Having no client counts as a failed read; meet() then ends the loading state instead of
        // waiting for an answer that cannot come.
        m_readFailed = true;
        meet();
        co_return;
    }
    supabase::PostgrestQuery q = client->from(u"group_members"_s);
    q.select(u"group_id"_s).eq(u"user_id"_s, m_userId);
    const Result<supabase::PostgrestResponse> r = co_await q.execute();
    // The card may be destroyed during the query, so no member is touched before this test.
    if (!self)
        co_return;
    if (r.ok()) {
        QSet<QString> memberOf;
        // Rows without a text group_id are skipped, and the set removes duplicates.
        for (const QJsonValue &v : r.value().data.toArray())
            if (v.toObject().value(u"group_id"_s).isString())
                memberOf.insert(v.toObject().value(u"group_id"_s).toString());
        // Assigned even when empty: an empty set means the author is in no visible group, while an
        // unset one means no answer yet.
        m_memberOf = memberOf;
    } else {
        logLine(u"[comments] "_s, u"không đọc được nhóm chung: "_s + r.error().message);
        m_readFailed = true;
    }
    meet();
}

// Called after the membership query and on each change of the group list. A call that comes too
// early returns and leaves the work to a later one.
void CommentAuthorCardState::meet()
{
    if (!m_loading)
        return;
    const std::shared_ptr<AllGroupsNotifier> all = m_container ? m_container->read(allGroupsProvider) : nullptr;
    // The user's own list may still be on its way: wait for it (a failed read has nothing to wait for).
    if (!m_readFailed && m_memberOf && all && !all->hasList() && !all->hasError())
        return;
    if (!m_readFailed && !m_memberOf)
        return;
    // Cleared before the groups are added, so later changes of the list return at the top and
    // cannot append the same groups twice.
    m_loading = false;
    if (m_memberOf && all && all->hasList())
        for (const GroupWithPreview &g : all->groups())
            if (m_memberOf->contains(g.id()) && g.type() != u"dm")
                m_groups.append(QVariantMap{{u"id"_s, g.id()},
                                            {u"name"_s, g.displayName()},
                                            {u"avatarUrl"_s, g.displayAvatar().value_or(QString())},
                                            {u"bot"_s, g.type() == u"bot"}});
    Q_EMIT groupsChanged();
}

void CommentAuthorCardState::setOpeningDm(bool opening)
{
    if (opening == m_openingDm)
        return;
    m_openingDm = opening;
    Q_EMIT openingDmChanged();
}

void CommentAuthorCardState::openDm()
{
    if (m_openingDm || !m_resolver || m_userId.isEmpty())
        return;
    // Set before start() because the handlers ignore signals while the flag is off, including one
    // emitted during that call. If start() returns false, the flag is taken back.
    setOpeningDm(true);
    if (!m_resolver->start(m_userId))
        setOpeningDm(false);
}

// Opens the group in one of two ways: a narrow layout pushes the chat's own page, while a wide one
// selects the chat and goes to the section that shows it.
void CommentAuthorCardState::openChat(const QString &groupId, bool wide)
{
    if (!m_container || groupId.isEmpty())
        return;
    // The router is read only if it already exists. Without one nothing navigates, but the wide
    // layout still makes the selection.
    AppRouter *router = m_container->exists(routerProvider) ? m_container->read(routerProvider).get() : nullptr;
    if (!wide) {
        if (router)
            router->push(u"/chat/"_s + QString::fromLatin1(QUrl::toPercentEncoding(groupId)));
        return;
    }
    if (const std::shared_ptr<SelectedChatController> selected = m_container->read(selectedChatProvider))
        selected->select(groupId);
    // Only groups in m_groups can be known as bots. A direct chat is never among them, so it keeps
    // false and leads to "/chat".
    bool bot = false;
    for (const QVariant &g : std::as_const(m_groups))
        if (g.toMap().value(u"id"_s).toString() == groupId)
            bot = g.toMap().value(u"bot"_s).toBool();
    if (router)
        router->go(bot ? u"/notifications"_s : u"/chat"_s);
}

} // namespace kv
