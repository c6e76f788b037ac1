/*
 * Drives a search page for people, chats and messages, either over everything or within one chat.
 * Typed text goes through a delay into applyQuery(), which starts a message search on the backend
 * or drops it; people and chats are matched locally from lists kept current by attach(). Whatever
 * changes, rebuild() derives the three hit lists and the state to show from the stored fields.
 * m_generation ties an answer to the latest search, so late answers cannot overwrite newer ones.
 */
#include "features/search/search_controller.h"

#include "features/chat/chat_list/direct_chat_resolver.h"
#include "features/chat/providers/all_groups_notifier.h"
#include "features/chat/providers/message_search.h"
#include "features/search/search_links.h"
#include "providers/current_user.h"
#include "providers/profiles_providers.h"

namespace kv {

SearchController::SearchController(QObject *parent) : QObject(parent) {}

SearchController::~SearchController()
{
    if (m_timer)
        clock().cancel(m_timer);
}

// The callbacks capture a QPointer and do nothing once the controller is gone. A null container
// leaves the page without people, chats and a resolver, and the other methods cope with that.
void SearchController::attach(ProviderContainer *container)
{
    if (!container)
        return;
    QPointer<SearchController> self(this);
    m_subscriptions.push_back(container->listen<QString>(currentUserIdProvider, [self](const std::shared_ptr<QString> &id) {
        if (!self)
            return;
        self->m_me = id ? *id : QString();
        self->rebuild();
    }, true));
    m_subscriptions.push_back(container->listen<AsyncValue<QList<Profile>>>(
        allProfilesProvider, [self](const std::shared_ptr<AsyncValue<QList<Profile>>> &v) {
            if (!self)
                return;
            self->m_profiles = v && v->hasValue() ? v->value() : QList<Profile>();
            self->rebuild();
        }, true));
    m_subscriptions.push_back(container->listen<AllGroupsNotifier>(
        allGroupsProvider, [self](const std::shared_ptr<AllGroupsNotifier> &g) { if (self) self->watchGroups(g); }, true));
    m_subscriptions.push_back(container->listen<DirectChatResolver>(
        directChatResolverProvider, [self](const std::shared_ptr<DirectChatResolver> &r) { if (self) self->watchResolver(r); }, true));
}

void SearchController::watchGroups(const std::shared_ptr<AllGroupsNotifier> &groups)
{
    // The old notifier is disconnected first, or its changes would go on triggering rebuilds after
    // a new one has taken over.
    if (m_groups)
        disconnect(m_groups, nullptr, this, nullptr);
    m_groups = groups.get();
    if (m_groups) {
        // The hint is announced along with the rebuild because in a scoped search it contains the
        // chat's display name, which may have changed.
        connect(m_groups, &AllGroupsNotifier::stateChanged, this, [this] { rebuild(); Q_EMIT hintChanged(); });
        connect(m_groups, &AllGroupsNotifier::entryChanged, this, [this] { rebuild(); Q_EMIT hintChanged(); });
    }
    rebuild();
    Q_EMIT hintChanged();
}

void SearchController::watchResolver(const std::shared_ptr<DirectChatResolver> &resolver)
{
    if (m_resolver)
        disconnect(m_resolver, nullptr, this, nullptr);
    m_resolver = resolver.get();
    if (m_resolver) {
        connect(m_resolver, &DirectChatResolver::pendingChanged, this, &SearchController::pendingUserIdChanged);
        // Only what this page asked for: other views share the resolver.
        connect(m_resolver, &DirectChatResolver::resolved, this, [this](const QString &userId, const QString &groupId) {
            // The exchange empties the request while comparing it, so one answer leads to at most
            // one navigation. When another view asked, m_requestedUserId is empty and does not
            // match.
            if (userId == std::exchange(m_requestedUserId, QString()))
                Q_EMIT navigateRequested(QStringLiteral("/chat/") + groupId);
        });
        connect(m_resolver, &DirectChatResolver::failed, this, [this](const QString &userId, const QString &message) {
            if (userId == std::exchange(m_requestedUserId, QString()))
                Q_EMIT errorRaised(message);
        });
    }
    // A new resolver may have a different pending user, or none, so the property has to be read
    // again.
    Q_EMIT pendingUserIdChanged();
}

QList<GroupWithPreview> SearchController::groups() const
{
    return m_groups && m_groups->hasList() ? m_groups->groups() : QList<GroupWithPreview>();
}

void SearchController::setGroupId(const QString &groupId)
{
    if (groupId == m_groupId)
        return;
    m_groupId = groupId;
    Q_EMIT scopeChanged();
    Q_EMIT hintChanged();
    rebuild();
}

QString SearchController::hintText() const
{
    if (!isScoped())
        return QStringLiteral("Tìm nhóm, tin nhắn…");
    // The chat's name is used once the list knows it; until then a general text stands in.
    const GroupWithPreview *chat = m_groups ? m_groups->find(m_groupId) : nullptr;
    return chat ? QStringLiteral("Tìm trong ") + chat->displayName() : QStringLiteral("Tìm trong đoạn chat");
}

QString SearchController::emptyHint() const
{
    return isScoped() ? QStringLiteral("Nhập ít nhất 2 ký tự để tìm trong cuộc trò chuyện")
                      : QStringLiteral("Nhập ít nhất 2 ký tự để tìm nhóm và tin nhắn");
}

QString SearchController::noResultsText() const
{
    return QStringLiteral("Không tìm thấy kết quả cho “") + m_query + QStringLiteral("”");
}

QString SearchController::messagesLabel() const
{
    if (isScoped())
        return QString::number(m_results.size()) + QStringLiteral(" kết quả");
    return QStringLiteral("Tin nhắn");
}

// A scoped search keeps the section even with no hits, so its label can read "0 kết quả", and
// hides it while waiting. The global page shows the section when there are messages in it.
bool SearchController::messagesSectionShown() const
{
    return isScoped() ? !m_waiting : m_messages.count() > 0;
}

QString SearchController::pendingUserId() const
{
    return m_resolver ? m_resolver->pendingUserId() : QString();
}

// Each change restarts the delay: typing "a" and then "ab" before kDebounceMs has passed runs
// applyQuery() once, with "ab".
void SearchController::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    Q_EMIT textChanged();
    if (m_timer)
        clock().cancel(m_timer);
    QPointer<SearchController> self(this);
    m_timer = clock().schedule(kDebounceMs, [self] {
        if (!self)
            return;
        // Zero means that no timer is pending. Without this a later setText() or clear() would
        // cancel an id that has already fired.
        self->m_timer = 0;
        self->applyQuery();
    });
}

// Going from "ab" to "ab " leaves the trimmed query unchanged, so queryChanged is not emitted,
// though the search runs again. The minimum of 2 counts UTF-16 units, so a single emoji stored as
// a surrogate pair passes.
void SearchController::applyQuery()
{
    const QString query = m_text.trimmed();
    const bool changed = query != m_query;
    m_query = query;
    if (changed)
        Q_EMIT queryChanged();
    if (m_query.size() >= 2)
        runSearch();
    else
        dropSearch();
}

void SearchController::dropSearch()
{
    // Raising the generation makes an answer still under way count as outdated, so it cannot bring
    // results back after the query was dropped.
    ++m_generation;
    m_waiting = false;
    m_failed = false;
    m_results.clear();
    rebuild();
}

void SearchController::retry()
{
    if (m_query.size() >= 2)
        runSearch();
}

QCoro::Task<> SearchController::runSearch()
{
    // If "ab" starts as generation 5 and "abc" as 6, the answer for "ab" finds 6 and is discarded,
    // whichever arrives first.
    const quint64 generation = ++m_generation;
    m_waiting = true;
    // The earlier results are still in m_results here. A global search goes on showing them during
    // the wait, while rebuild() hides them in a scoped one.
    rebuild();
    QPointer<SearchController> self(this);
    std::optional<QString> scope = isScoped() ? std::optional<QString>(m_groupId) : std::nullopt;
    QString query = m_query;
    auto search = searchMessages(std::move(query), std::move(scope), kMessageLimit);
    const Result<QList<Message>> answer = co_await std::move(search);
    // `self` is tested first because the generation is a member of the object that may be gone.
    if (!self || generation != self->m_generation)
        co_return;
    self->m_waiting = false;
    self->m_failed = !answer.ok();
    self->m_results = answer.ok() ? answer.value() : QList<Message>();
    self->rebuild();
}

// Changing the filter starts no new search, since m_results is kept whole and rebuild() picks what
// to show. Values outside the range All to Messages are ignored.
void SearchController::setFilter(SearchFilter filter)
{
    if (filter == m_filter || filter < SearchFilterKind::All || filter > SearchFilterKind::Messages)
        return;
    m_filter = filter;
    Q_EMIT filterChanged();
    rebuild();
}

// Signals go out just for values that change, and dropSearch() does the one rebuild at the end.
// The chat scope is kept.
void SearchController::clear()
{
    if (m_timer) {
        clock().cancel(m_timer);
        m_timer = 0;
    }
    if (!m_text.isEmpty()) {
        m_text.clear();
        Q_EMIT textChanged();
    }
    if (!m_query.isEmpty()) {
        m_query.clear();
        Q_EMIT queryChanged();
    }
    if (m_filter != SearchFilterKind::All) {
        m_filter = SearchFilterKind::All;
        Q_EMIT filterChanged();
    }
    dropSearch();
}

// Makes no request, so it can be called after any change of state. People and chats appear in a
// global search alone, and a scoped search ignores the filter.
void SearchController::rebuild()
{
    const bool enough = m_query.size() >= 2;
    const QList<GroupWithPreview> all = groups();
    const bool global = !isScoped();
    const bool peopleShown = global && enough && (m_filter == SearchFilterKind::All || m_filter == SearchFilterKind::People);
    const bool chatsShown = global && enough && (m_filter == SearchFilterKind::All || m_filter == SearchFilterKind::Chats);
    const bool messagesShown = enough && (isScoped() || m_filter == SearchFilterKind::All || m_filter == SearchFilterKind::Messages);
    m_people.setHits(peopleShown ? matchPeople(m_profiles, m_me, all, m_query) : QList<SearchHit>());
    m_chats.setHits(chatsShown ? matchChats(all, m_query) : QList<SearchHit>());
    // Chat-scoped search hides its results until the answer arrives.
    const bool hideMessages = isScoped() && m_waiting;
    m_messages.setHits(messagesShown && !hideMessages ? messageHits(m_results, all, isScoped()) : QList<SearchHit>());

    // A failed message search shows as a failure when nobody and no chat matched; with one
    // matching person the list stays. During a wait neither the failure nor "no results" is
    // chosen, so a retry replaces the error with the list at once.
    const bool noPeopleOrChats = m_people.count() == 0 && m_chats.count() == 0;
    if (!enough)
        m_shown = SearchShown::Hint;
    else if (m_failed && !m_waiting && noPeopleOrChats)
        m_shown = SearchShown::Failed;
    else if (!m_waiting && noPeopleOrChats && m_messages.count() == 0)
        m_shown = SearchShown::NoResults;
    else
        m_shown = SearchShown::List;
    Q_EMIT resultsChanged();
}

void SearchController::openChat(const QString &groupId)
{
    if (!groupId.isEmpty())
        Q_EMIT navigateRequested(QStringLiteral("/chat/") + groupId);
}

// Looks the message up among the current results to learn its chat; an id that is not there does
// nothing. A scoped search also passes its query into the link.
void SearchController::openMessage(const QString &messageId)
{
    for (const Message &m : std::as_const(m_results)) {
        if (m.id() != messageId)
            continue;
        const std::optional<QString> search = isScoped() ? std::optional<QString>(m_query) : std::nullopt;
        Q_EMIT navigateRequested(chatDeepLink(m.groupId(), m.id(), search));
        return;
    }
}

void SearchController::openPerson(const QString &userId)
{
    if (!m_resolver || m_resolver->isBusy() || userId.isEmpty())
        return;
    // Stored before start(), so an answer given during that call already finds the request. It is
    // taken back when start() refuses.
    m_requestedUserId = userId;
    if (!m_resolver->start(userId))
        m_requestedUserId.clear();
}

} // namespace kv
