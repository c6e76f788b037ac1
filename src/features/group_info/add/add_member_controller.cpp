/*
 * Feeds the dialog that adds people to a group. Three subscriptions (active profiles, departments,
 * group members) each store their latest value and call rebuild, which filters the candidates
 * again and emits rowsChanged. The group id has to be set before attach, because the member
 * subscription is made only there and only when an id is present. Search text also goes through
 * rebuild, while toggle touches nothing but the selection. submit sends one add_member_to_group
 * call per selected person, then reloads the members and the list of groups before it emits done.
 */
#include "features/group_info/add/add_member_controller.h"

#include "features/chat/providers/all_groups_notifier.h"
#include "features/group_info/group_info_common.h"
#include "providers/profiles_providers.h"
#include "supabase/supabase_client.h"
#include "utils/text/vn_search.h"

#include <QJsonArray>
#include <QPointer>

namespace kv {

namespace {

// A profile that does not parse is skipped, so one malformed row shortens the list instead of
// failing it. A missing client or a failed query fails the whole load.
QCoro::Task<Result<QList<Profile>>> loadActiveProfiles()
{
    supabase::SupabaseClient *client = supabase::supabaseClient();
    if (!client)
        co_return Error::other(QStringLiteral("chưa kết nối máy chủ"));
    supabase::PostgrestQuery q = client->from(QStringLiteral("profiles"));
    q.select().neq(QStringLiteral("status"), Profile::kStatusDisabled).order(QStringLiteral("display_name"));
    QCoro::Task<Result<supabase::PostgrestResponse>> pending = q.execute();
    const Result<supabase::PostgrestResponse> r = co_await std::move(pending);
    if (!r.ok())
        co_return r.error();
    QList<Profile> out;
    for (const QJsonValue &v : r.value().data.toArray()) {
        Result<Profile> p = Profile::fromJson(v.toObject());
        if (p.ok())
            out.append(std::move(p).value());
    }
    co_return out;
}

} // namespace

const Provider<AsyncValue<QList<Profile>>> activeProfilesProvider = asyncProvider<QList<Profile>>(
    QStringLiteral("activeProfilesProvider"), [](Ref &) { return loadActiveProfiles(); }, ProviderLifetime::KeepAlive);

// Expects `query` already trimmed and folded with normalizeVn, as setSearchText stores it, since
// only names and departments are folded here. An empty query keeps everybody who passes the first
// test, and the order of `active` is preserved.
QList<Profile> addCandidates(const QList<Profile> &active, const QSet<QString> &memberIds,
                             const QHash<QString, QString> &departments, bool notification, const QString &query)
{
    QList<Profile> out;
    for (const Profile &p : active) {
        if (memberIds.contains(p.id()) || (!notification && p.isBot()) || p.isDisabled())
            continue;
        // The department is looked up only when the name does not match; a person without one can
        // be found by name alone.
        if (!query.isEmpty() && !normalizeVn(p.displayName()).contains(query)) {
            const QString department = departments.value(p.id());
            if (department.isEmpty() || !normalizeVn(department).contains(query))
                continue;
        }
        out.append(p);
    }
    return out;
}

AddMemberController::AddMemberController(QObject *parent) : QObject(parent) {}

// QPointer guards are cleared only in the QObject base destructor, which runs later, so this flag
// marks the object as closing before that.
AddMemberController::~AddMemberController()
{
    m_closed = true;
}

// Only the first non-null container counts; later calls are ignored, so the subscriptions are not
// doubled.
void AddMemberController::attach(ProviderContainer *container)
{
    if (m_container || !container)
        return;
    m_container = container;
    subscribe();
}

void AddMemberController::subscribe()
{
    // The callbacks capture a QPointer instead of `this`, so one that fires after the controller
    // is gone returns without touching it.
    QPointer<AddMemberController> self(this);
    m_subs.push_back(m_container->listen<AsyncValue<QList<Profile>>>(
        activeProfilesProvider, [self](const std::shared_ptr<AsyncValue<QList<Profile>>> &v) {
            if (!self)
                return;
            // A null pointer clears m_active, which peopleState reads as Loading; a stored error
            // reads as Failed.
            self->m_active = v ? std::optional(*v) : std::nullopt;
            self->rebuild();
        }, true));
    m_subs.push_back(m_container->listen<AsyncValue<QHash<QString, QString>>>(
        userDepartmentsProvider, [self](const std::shared_ptr<AsyncValue<QHash<QString, QString>>> &v) {
            if (!self)
                return;
            // Without a value the map is empty: people stay listed, but with their role as
            // subtitle and found by name only.
            self->m_departments = v && v->hasValue() ? v->value() : QHash<QString, QString>();
            self->rebuild();
        }, true));
    if (!m_groupId.isEmpty())
        m_subs.push_back(m_container->listen<AsyncValue<QList<Profile>>>(
            groupMembersProvider(m_groupId), [self](const std::shared_ptr<AsyncValue<QList<Profile>>> &v) {
                if (!self)
                    return;
                // Emptied before refilling, so that people who have left the group become
                // candidates again.
                self->m_memberIds.clear();
                if (v && v->hasValue())
                    for (const Profile &p : v->value())
                        self->m_memberIds.insert(p.id());
                self->rebuild();
            }, true));
}

QString AddMemberController::title() const
{
    return m_notification ? QStringLiteral("Thêm người nhận") : QStringLiteral("Thêm người vào nhóm");
}

// The value is tested before the error, so a state that carries both still counts as Ready and
// keeps its list on screen.
AddMemberController::PeopleState AddMemberController::peopleState() const
{
    if (m_active && m_active->hasValue())
        return Ready;
    if (m_active && m_active->hasError())
        return Failed;
    return Loading;
}

void AddMemberController::rebuild()
{
    // The Ready test also guarantees that m_active holds a value to read. In the other states the
    // list is emptied.
    m_candidates = peopleState() == Ready
                       ? addCandidates(m_active->value(), m_memberIds, m_departments, m_notification, m_query)
                       : QList<Profile>();
    Q_EMIT rowsChanged();
}

QVariantList AddMemberController::rows() const
{
    QVariantList out;
    for (const Profile &p : m_candidates) {
        QString subtitle = m_departments.value(p.id());
        if (subtitle.isEmpty())
            subtitle = p.isAdmin() ? QStringLiteral("Quản trị viên") : QStringLiteral("Thành viên");
        out.append(QVariantMap{{QStringLiteral("userId"), p.id()},
                               {QStringLiteral("name"), p.displayName()},
                               {QStringLiteral("avatarUrl"), p.avatarUrl().value_or(QString())},
                               {QStringLiteral("subtitle"), subtitle},
                               {QStringLiteral("selected"), m_selected.contains(p.id())}});
    }
    return out;
}

// Chosen by the query alone; loading and failure are told apart by peopleState, not here.
QString AddMemberController::emptyText() const
{
    return m_query.isEmpty() ? QStringLiteral("Mọi người đã ở trong nhóm") : QStringLiteral("Không tìm thấy người phù hợp");
}

// Counts the whole selection, including people the current search hides: three selected give "Thêm
// (3)".
QString AddMemberController::buttonText() const
{
    return m_selected.isEmpty() ? QStringLiteral("Thêm") : QStringLiteral("Thêm (") + QString::number(m_selected.size()) + QLatin1Char(')');
}

void AddMemberController::setSearchText(const QString &text)
{
    const QString query = normalizeVn(text.trimmed());
    // Compared after trimming and folding, so a trailing space, for example, does not filter the
    // list again.
    if (query == m_query)
        return;
    m_query = query;
    rebuild();
}

void AddMemberController::toggle(const QString &userId)
{
    // Locked while submitting, so the selection stays equal to the copy that submit works through.
    if (m_submitting || userId.isEmpty())
        return;
    // removeOne returns false when the id is absent, and only then is it appended. Selecting again
    // therefore moves a person to the end: from A, B, toggling A twice gives B, A.
    if (!m_selected.removeOne(userId))
        m_selected.append(userId);
    Q_EMIT rowsChanged();
}

QCoro::Task<> AddMemberController::submit()
{
    if (m_selected.isEmpty() || m_submitting)
        co_return;
    // Set before the first co_await, so a second add() during the calls ends at the check above.
    m_submitting = true;
    Q_EMIT rowsChanged();
    QPointer<AddMemberController> self(this);
    // The loop works on local copies and does not touch the object between awaits. If the dialog
    // is destroyed meanwhile, the remaining people are still sent.
    const QStringList people = m_selected;
    const QString groupId = m_groupId;
    ProviderContainer *container = m_container;
    QStringList added;
    QString error;
    for (const QString &userId : people) {
        supabase::SupabaseClient *client = supabase::supabaseClient();
        if (!client) {
            error = QStringLiteral("chưa kết nối máy chủ");
            break;
        }
        const supabase::PostgrestQuery call = client->rpc(
            QStringLiteral("add_member_to_group"),
            QJsonObject{{QStringLiteral("p_group_id"), groupId},
                        {QStringLiteral("p_user_id"), userId},
                        {QStringLiteral("p_role"), Profile::kRoleMember}});
        QCoro::Task<Result<supabase::PostgrestResponse>> pending = call.execute();
        const Result<supabase::PostgrestResponse> r = co_await std::move(pending);
        if (!r.ok()) {
            // Stops at the first failure, so `added` holds exactly the accepted ids. With A, B, C
            // selected and B refused, A is added, C is not sent, and B, C stay selected.
            error = r.error().toString();
            break;
        }
        added << userId;
    }
    // `self` is tested first because m_closed can be read only while the object exists.
    if (!self || m_closed)
        co_return;
    if (!error.isEmpty()) {
        // Those already in leave the selection and show as members, so a retry sends only the rest.
        for (const QString &id : added)
            m_selected.removeOne(id);
        if (!added.isEmpty() && container)
            reloadGroupMembers(*container, groupId);
        m_submitting = false;
        Q_EMIT rowsChanged();
        Q_EMIT notice(Error, QStringLiteral("Thêm người thất bại: ") + error);
        co_return;
    }
    // submitting stays true until the group list has been refreshed. That await may outlast the
    // dialog, hence the second check of `self` after it.
    if (container) {
        reloadGroupMembers(*container, groupId);
        if (const std::shared_ptr<AllGroupsNotifier> groups = container->read(allGroupsProvider)) {
            QCoro::Task<> refresh = groups->refresh();
            co_await std::move(refresh);
        }
    }
    if (!self || m_closed)
        co_return;
    m_submitting = false;
    Q_EMIT rowsChanged();
    Q_EMIT notice(Success, QStringLiteral("Đã thêm ") + QString::number(people.size()) + QStringLiteral(" người vào nhóm"));
    Q_EMIT done();
}

} // namespace kv
