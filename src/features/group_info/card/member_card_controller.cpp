/*
 * Drives a member's card in a group: join date, shared groups, an administrator's list of groups,
 * and the actions on that member. The member and group id have to be in place before attach, which
 * subscribes to the mutes and starts load. load gathers its answers in locals and writes them to
 * the object in one go at the end. The actions follow a common path: guard, await the server or a
 * question, check that the card still exists, then update the state and emit stateChanged or a
 * notice.
 */
#include "features/group_info/card/member_card_controller.h"

#include "features/chat/chat_list/direct_chat_resolver.h"
#include "features/chat/providers/all_groups_notifier.h"
#include "features/chat/providers/chat_pane.h"
#include "features/chat/providers/group_member_mutes.h"
#include "features/group_info/members/member_mute.h"
#include "models/wire_time.h"
#include "providers/current_user.h"
#include "supabase/supabase_client.h"
#include "utils/text/formatters.h"
#include "utils/text/vn_search.h"

#include <QJsonArray>
#include <QPointer>

#include <algorithm>

namespace kv {

namespace {

// Turns a failed query into none, so load can treat it as missing information and go on with the
// next one. The query is taken by value and so lives in the coroutine frame for as long as the
// request runs.
QCoro::Task<std::optional<QJsonValue>> fetch(supabase::PostgrestQuery query)
{
    QCoro::Task<Result<supabase::PostgrestResponse>> pending = query.execute();
    const Result<supabase::PostgrestResponse> r = co_await std::move(pending);
    if (!r.ok())
        co_return std::nullopt;
    co_return r.value().data;
}

} // namespace

MemberCardController::MemberCardController(QObject *parent) : QObject(parent)
{
    // A change of rights also counts as a change of state, so a listener to stateChanged alone
    // still hears of it.
    connect(this, &MemberCardController::rolesChanged, this, &MemberCardController::stateChanged);
}

MemberCardController::~MemberCardController()
{
    m_closed = true;
    // Cut by hand here, because Qt's own disconnect comes only in the base destructor, after the
    // members of this class are gone.
    QObject::disconnect(m_mutesConnection);
}

void MemberCardController::setMember(const Profile &member)
{
    m_member = member;
    // Kept apart from m_member, so that setRole can flip it after a successful change without a
    // new profile. Setting a member again resets it to the role in the profile.
    m_targetIsAdmin = member.role() == Profile::kRoleAdmin;
    Q_EMIT memberChanged();
    Q_EMIT stateChanged();
}

void MemberCardController::setRights(bool viewerGroupAdmin, bool viewerCreator, const QString &creatorId,
                                     bool mayMuteMember)
{
    m_viewerGroupAdmin = viewerGroupAdmin;
    m_viewerCreator = viewerCreator;
    m_creatorId = creatorId;
    m_mayMuteMember = mayMuteMember;
    Q_EMIT rolesChanged();
}

void MemberCardController::attach(ProviderContainer *container)
{
    // Only the first non-null container counts, so the subscription below is made at most once.
    if (m_container || !container)
        return;
    m_container = container;
    if (const std::shared_ptr<QString> me = container->read(currentUserIdProvider))
        m_me = *me;
    QPointer<MemberCardController> self(this);
    if (!m_groupId.isEmpty()) {
        m_subs.push_back(container->listen<GroupMemberMutesNotifier>(
            groupMemberMutesProvider(m_groupId), [self](const std::shared_ptr<GroupMemberMutesNotifier> &mutes) {
                if (!self)
                    return;
                // The provider may hand over another notifier. The old connection is dropped
                // first, or changes in the former one would still be reported here.
                QObject::disconnect(self->m_mutesConnection);
                self->m_mutes = mutes;
                if (mutes)
                    self->m_mutesConnection = connect(mutes.get(), &GroupMemberMutesNotifier::stateChanged, self,
                                                      &MemberCardController::mutedChanged);
                // Emitted for a null notifier too, since memberMuted then reads false.
                Q_EMIT self->mutedChanged();
            }, true));
    }
    Q_EMIT stateChanged();
    // Not awaited: load runs up to its first suspension and continues later from the event loop.
    load();
}

bool MemberCardController::memberMuted() const
{
    // While the map reloads or after it failed, its last value stands.
    return m_mutes && m_mutes->isMemberMuted(m_member.id());
}

// Empty until load has found a join time, which it stores already converted to local time.
QString MemberCardController::joinedText() const
{
    return m_joinedAt ? Formatters::date(*m_joinedAt) : QString();
}

QVariantList MemberCardController::sharedGroups() const
{
    QVariantList out;
    for (const auto &[id, name] : m_shared)
        out.append(QVariantMap{{QStringLiteral("groupId"), id},
                               {QStringLiteral("name"), name},
                               {QStringLiteral("isBot"), m_sharedBots.contains(id)}});
    return out;
}

void MemberCardController::setAdminTab(int tab)
{
    // Tab 0 holds the groups the person has joined and tab 1 the others; any other number is
    // ignored.
    if (tab == m_adminTab || (tab != 0 && tab != 1))
        return;
    m_adminTab = tab;
    Q_EMIT stateChanged();
}

void MemberCardController::setAdminSearchText(const QString &text)
{
    if (text == m_adminSearch)
        return;
    m_adminSearch = text;
    Q_EMIT stateChanged();
}

// Empty as long as there are no admin rows. A group is openable only if the member has joined it
// and it is also in m_myGroups, the list of groups loaded in this app; the others are shown but
// cannot be opened.
QVariantList MemberCardController::adminRowsShown() const
{
    QVariantList out;
    if (!m_adminRows)
        return out;
    for (const AdminGroupRow &r : visibleAdminRows(*m_adminRows, m_adminTab == 0, m_adminSearch))
        out.append(QVariantMap{{QStringLiteral("groupId"), r.groupId},
                               {QStringLiteral("name"), r.groupName},
                               {QStringLiteral("isBot"), r.isBot()},
                               {QStringLiteral("subtitle"), QString(QString::number(r.memberCount) + QStringLiteral(" thành viên"))},
                               {QStringLiteral("joined"), r.joined},
                               {QStringLiteral("adding"), m_adding.contains(r.groupId)},
                               {QStringLiteral("openable"), r.joined && m_myGroups.contains(r.groupId)}});
    return out;
}

int MemberCardController::joinedCount() const
{
    return m_adminRows ? int(std::count_if(m_adminRows->cbegin(), m_adminRows->cend(),
                                           [](const AdminGroupRow &r) { return r.joined; }))
                       : 0;
}

// Both counts ignore the tab and the search text: five rows with two joined give 3 here.
int MemberCardController::notJoinedCount() const
{
    return m_adminRows ? int(m_adminRows->size()) - joinedCount() : 0;
}

QString MemberCardController::adminEmptyText() const
{
    // Trimmed as in visibleAdminRows, so a search of spaces alone counts as no search.
    if (!m_adminSearch.trimmed().isEmpty())
        return QStringLiteral("Không tìm thấy nhóm phù hợp");
    return m_adminTab == 0 ? QStringLiteral("Chưa tham gia nhóm nào") : QStringLiteral("Đã ở trong tất cả các nhóm");
}

MemberCardController::RoleBar MemberCardController::roleBar() const
{
    // An empty creator id must not match, or a member whose id is also empty would pass for the
    // creator.
    const bool targetIsCreator = !m_creatorId.isEmpty() && m_member.id() == m_creatorId;
    switch (roleActionFor(m_viewerGroupAdmin, m_viewerCreator, m_targetIsAdmin, m_member.isBot(), targetIsCreator)) {
    case RoleAction::Promote:
        return Promote;
    case RoleAction::Demote:
        return Demote;
    case RoleAction::None:
        break;
    }
    return NoRoleBar;
}

// Runs its queries one after another. Each failure leaves only its own part empty. Without a
// client or a member id no query is sent, but the end is still reached, so m_loading drops to
// false.
QCoro::Task<> MemberCardController::load()
{
    QPointer<MemberCardController> self(this);
    supabase::SupabaseClient *client = supabase::supabaseClient();
    const QString memberId = m_member.id();
    const QString groupId = m_groupId;
    bool appAdmin = false;
    // Two levels are tested: the provider may give no value, and the value may hold no profile.
    // Either way the viewer does not count as an administrator.
    if (m_container)
        if (const std::shared_ptr<std::optional<Profile>> me = m_container->read(currentProfileProvider); me && *me)
            appAdmin = (*me)->isAdmin();

    std::optional<QDateTime> joinedAt;
    QStringList memberGroups;
    std::optional<QList<AdminGroupRow>> adminRows;
    if (client && !memberId.isEmpty()) {
        supabase::PostgrestQuery joinedQuery = client->from(QStringLiteral("group_members"));
        joinedQuery.select(QStringLiteral("created_at")).eq(QStringLiteral("group_id"), groupId)
            .eq(QStringLiteral("user_id"), memberId).limit(1);
        QCoro::Task<std::optional<QJsonValue>> joined = fetch(std::move(joinedQuery));
        const std::optional<QJsonValue> joinedRows = co_await std::move(joined);
        if (joinedRows && joinedRows->isArray() && !joinedRows->toArray().isEmpty()) {
            const QJsonValue at = joinedRows->toArray().first().toObject().value(QStringLiteral("created_at"));
            joinedAt = parseWireTime(at);
        }
        supabase::PostgrestQuery groupsQuery = client->from(QStringLiteral("group_members"));
        groupsQuery.select(QStringLiteral("group_id")).eq(QStringLiteral("user_id"), memberId);
        QCoro::Task<std::optional<QJsonValue>> groups = fetch(std::move(groupsQuery));
        const std::optional<QJsonValue> groupRows = co_await std::move(groups);
        if (groupRows && groupRows->isArray())
            for (const QJsonValue &v : groupRows->toArray())
                memberGroups << v.toObject().value(QStringLiteral("group_id")).toString();
        // Asked only for administrators. For other viewers adminRows stays none, which makes
        // adminRowsShown empty and addToGroup return at once.
        if (appAdmin) {
            QCoro::Task<std::optional<QJsonValue>> all = fetch(
                client->rpc(QStringLiteral("admin_groups_for_user"), QJsonObject{{QStringLiteral("p_user_id"), memberId}}));
            const std::optional<QJsonValue> answer = co_await std::move(all);
            if (answer)
                adminRows = AdminGroupRow::listFromJson(*answer);
        }
    }
    // From here on members are written, so the card must still exist after the awaits above.
    if (!self || m_closed)
        co_return;
    m_joinedAt = joinedAt ? std::optional(joinedAt->toLocalTime()) : std::nullopt;
    m_shared.clear();
    m_sharedBots.clear();
    m_myGroups.clear();
    if (m_container) {
        // Shared groups are the loaded group list cut down to the ids in memberGroups. The query
        // supplies only ids; names and types come from this list.
        const std::shared_ptr<AllGroupsNotifier> list = m_container->read(allGroupsProvider);
        QList<std::pair<QString, const GroupWithPreview *>> kept;
        // `kept` points into this local copy, so it must stay unchanged until the last loop over
        // `kept` has finished.
        QList<GroupWithPreview> groups = list && list->hasList() ? list->groups() : QList<GroupWithPreview>();
        for (const GroupWithPreview &g : groups) {
            // Recorded before the filter: m_myGroups takes every group in the list, direct chats
            // included, while the shared list leaves those out.
            m_myGroups.insert(g.id());
            if (g.type() == QLatin1String("dm") || !memberGroups.contains(g.id()))
                continue;
            kept.append({normalizeVn(g.displayName()), &g});
        }
        // Same order as visibleAdminRows: channels of type "bot" first, then by folded name, with
        // ties in list order.
        std::stable_sort(kept.begin(), kept.end(), [](const auto &a, const auto &b) {
            const bool aBot = a.second->type() == QLatin1String("bot");
            const bool bBot = b.second->type() == QLatin1String("bot");
            if (aBot != bBot)
                return aBot;
            return a.first < b.first;
        });
        for (const auto &[folded, g] : kept) {
            m_shared.append({g->id(), g->displayName()});
            if (g->type() == QLatin1String("bot"))
                m_sharedBots.insert(g->id());
        }
    }
    m_adminRows = std::move(adminRows);
    m_loading = false;
    Q_EMIT stateChanged();
}

// The id is taken by value because it is needed after the await, when a caller's string may be
// gone.
QCoro::Task<> MemberCardController::addToGroup(QString groupId)
{
    // Blocks a second addition to the same group only; additions to different groups can run side
    // by side.
    if (m_adding.contains(groupId) || !m_adminRows)
        co_return;
    const auto row = std::find_if(m_adminRows->cbegin(), m_adminRows->cend(),
                                  [&](const AdminGroupRow &r) { return r.groupId == groupId; });
    if (row == m_adminRows->cend() || row->joined)
        co_return;
    // Copied now, since `row` points into m_adminRows, which may have changed by the time the call
    // returns.
    const QString groupName = row->groupName;
    m_adding.insert(groupId);
    Q_EMIT stateChanged();
    QPointer<MemberCardController> self(this);
    // Starts as the text for a missing client and is overwritten by the result of the call, so
    // empty means success.
    QString error = QStringLiteral("chưa kết nối máy chủ");
    if (supabase::SupabaseClient *client = supabase::supabaseClient()) {
        const supabase::PostgrestQuery call = client->rpc(
            QStringLiteral("add_member_to_group"),
            QJsonObject{{QStringLiteral("p_group_id"), groupId},
                        {QStringLiteral("p_user_id"), m_member.id()},
                        {QStringLiteral("p_role"), Profile::kRoleMember}});
        QCoro::Task<Result<supabase::PostgrestResponse>> pending = call.execute();
        const Result<supabase::PostgrestResponse> r = co_await std::move(pending);
        error = r.ok() ? QString() : r.error().toString();
    }
    if (!self || m_closed)
        co_return;
    // Released before the result is examined, so the group can be tried again after a failure.
    m_adding.remove(groupId);
    if (!error.isEmpty()) {
        Q_EMIT stateChanged();
        Q_EMIT notice(Error, QStringLiteral("Thêm vào nhóm thất bại: ") + error);
        co_return;
    }
    if (m_container)
        reloadGroupMembers(*m_container, groupId);
    // The row is updated in place instead of asking the server again. A group with 4 members
    // becomes joined with 5, and so moves from tab 1 to tab 0.
    for (AdminGroupRow &r : *m_adminRows)
        if (r.groupId == groupId) {
            r.joined = true;
            r.memberCount += 1;
        }
    Q_EMIT stateChanged();
    Q_EMIT notice(Success, QStringLiteral("Đã thêm ") + m_member.displayName() + QStringLiteral(" vào \"") + groupName
                               + QLatin1Char('"'));
}

// Any role other than kRoleAdmin is worded as a demotion, and only then is the last field true.
ConfirmRequest MemberCardController::roleQuestion(const QString &role, const QString &name)
{
    const bool promote = role == Profile::kRoleAdmin;
    return {QStringLiteral("Xác nhận"),
            QStringLiteral("Bạn muốn ") + (promote ? QStringLiteral("nâng lên Quản trị viên") : QStringLiteral("hạ xuống Thành viên"))
                + QStringLiteral(" \"") + name + QStringLiteral("\"?"),
            promote ? QStringLiteral("Nâng quyền") : QStringLiteral("Hạ quyền"), !promote};
}

// Does nothing without a confirm callback or when roleBar offers no action, so the role is not
// changed unasked.
QCoro::Task<> MemberCardController::setRole(QString role)
{
    if (!m_confirm || roleBar() == NoRoleBar)
        co_return;
    QPointer<MemberCardController> self(this);
    QCoro::Task<bool> ask = m_confirm(roleQuestion(role, m_member.displayName()));
    const bool yes = co_await std::move(ask);
    // roleBar is asked again because setRights may have changed the rights while the question was
    // open.
    if (!yes || !self || m_closed || roleBar() == NoRoleBar)
        co_return;
    QString error = QStringLiteral("chưa kết nối máy chủ");
    const QString groupId = m_groupId;
    if (supabase::SupabaseClient *client = supabase::supabaseClient()) {
        supabase::PostgrestQuery q = client->from(QStringLiteral("group_members"));
        // Both filters are needed: the group alone would match all of its members, the user alone
        // that person's row in every group.
        q.update(QJsonObject{{QStringLiteral("role"), role}})
            .eq(QStringLiteral("group_id"), groupId)
            .eq(QStringLiteral("user_id"), m_member.id());
        QCoro::Task<Result<supabase::PostgrestResponse>> pending = q.execute();
        const Result<supabase::PostgrestResponse> r = co_await std::move(pending);
        error = r.ok() ? QString() : r.error().toString();
    }
    if (!self || m_closed)
        co_return;
    if (!error.isEmpty()) {
        Q_EMIT notice(Error, QStringLiteral("Thao tác thất bại: ") + error);
        co_return;
    }
    if (m_container)
        reloadGroupMembers(*m_container, groupId);
    // Flipped only after the server has accepted the change; roleBar reads this flag, so it then
    // judges the member by the new role.
    m_targetIsAdmin = role == Profile::kRoleAdmin;
    Q_EMIT stateChanged();
}

QCoro::Task<> MemberCardController::openDirectChat(bool wide)
{
    if (m_openingDm || !showsQuickActions())
        co_return;
    // The local shared_ptr keeps the resolver alive across the await below.
    const std::shared_ptr<DirectChatResolver> resolver = m_container ? m_container->read(directChatResolverProvider) : nullptr;
    if (!resolver)
        co_return;
    // Set before the await, so a second tap returns at the first check while the chat is being
    // resolved.
    m_openingDm = true;
    Q_EMIT stateChanged();
    QPointer<MemberCardController> self(this);
    QCoro::Task<std::optional<DirectChatOutcome>> resolving = resolver->resolve(m_member.id());
    const std::optional<DirectChatOutcome> outcome = co_await std::move(resolving);
    if (!self || m_closed)
        co_return;
    // Cleared before the outcome is examined, so each exit below leaves the button usable again.
    m_openingDm = false;
    Q_EMIT stateChanged();
    // No outcome ends quietly; only an outcome that carries an error raises a notice.
    if (!outcome)
        co_return;
    if (!outcome->ok()) {
        Q_EMIT notice(Error, DirectChatResolver::failureText(outcome->error));
        co_return;
    }
    openGroup(outcome->groupId, wide);
}

// Asks for the card to be closed before the chat opens; openChat by itself leaves the card as it
// is.
void MemberCardController::openGroup(const QString &groupId, bool wide)
{
    Q_EMIT closeRequested();
    openChat(groupId, wide);
}

// A wide layout changes the shared chat selection, and nothing happens without a container. A
// narrow one asks for a route to be pushed: id "g1" gives "/chat/g1".
void MemberCardController::openChat(const QString &groupId, bool wide)
{
    if (wide) {
        if (m_container)
            if (const std::shared_ptr<SelectedChatController> selection = m_container->read(selectedChatProvider))
                selection->select(groupId);
    } else {
        Q_EMIT pushRequested(QStringLiteral("/chat/") + groupId);
    }
}

// Passes on the mute state as it stands at the call and stores nothing itself; memberMuted follows
// the notifier that attach subscribed to. No outcome means no notice, and any kind other than
// Error is shown as Success.
QCoro::Task<> MemberCardController::toggleMute()
{
    if (!m_mayMuteMember)
        co_return;
    QPointer<MemberCardController> self(this);
    QCoro::Task<std::optional<MemberMuteOutcome>> toggle =
        kv::toggleMemberMute(m_container, m_confirm, memberMuted(), m_member.displayName(), m_groupId, m_member.id());
    const std::optional<MemberMuteOutcome> outcome = co_await std::move(toggle);
    if (!self || m_closed || !outcome)
        co_return;
    Q_EMIT notice(outcome->kind == group_info::Notice::Error ? Error : Success, outcome->text);
}

} // namespace kv
