#include "providers/profiles_providers.h"

#include "providers/backend_errors.h"
#include "config/deployment.h"
#include "providers/current_user.h"
#include "services/uploads/api_service.h"
#include "supabase/supabase_client.h"

#include <QJsonArray>

namespace kv {

namespace {

using supabase::PostgrestQuery;
using supabase::PostgrestResponse;

Error notAList()
{
    return Error{Error::Kind::Parse, {}, QStringLiteral("danh sách hồ sơ: câu trả lời không phải mảng"), {}, {}, 0};
}

// Every profile row of the answer; one unreadable row fails the whole list.
Result<QList<Profile>> readProfileRows(const QJsonValue &data, Result<Profile> (*readRow)(const QJsonObject &))
{
    if (!data.isArray())
        return notAList();
    QList<Profile> out;
    const QJsonArray rows = data.toArray();
    out.reserve(rows.size());
    for (const QJsonValue &row : rows) {
        if (!row.isObject())
            return notAList();
        Result<Profile> p = readRow(row.toObject());
        if (!p.ok())
            return p.error();
        out.append(std::move(p).value());
    }
    return out;
}

// Queries are built here rather than inside the coroutines (GCC 12 and string literals there).
PostgrestQuery allProfilesQuery(const supabase::SupabaseClient &c)
{
    PostgrestQuery q = c.from(QStringLiteral("profiles"));
    q.select().order(QStringLiteral("display_name"), supabase::Order::Ascending);
    return q;
}

PostgrestQuery groupMembersQuery(const supabase::SupabaseClient &c, const QString &groupId)
{
    PostgrestQuery q = c.from(QStringLiteral("group_members"));
    q.select(QStringLiteral("role, profiles(*)")).eq(QStringLiteral("group_id"), groupId);
    return q;
}

PostgrestQuery profileByIdQuery(const supabase::SupabaseClient &c, const QString &userId)
{
    PostgrestQuery q = c.from(QStringLiteral("profiles"));
    q.select().eq(QStringLiteral("id"), userId).maybeSingle();
    return q;
}

PostgrestQuery boardMembershipQuery(const supabase::SupabaseClient &c, const QString &userId)
{
    PostgrestQuery q = c.from(QStringLiteral("group_members"));
    q.select(QStringLiteral("user_id"))
        .eq(QStringLiteral("group_id"), deployment().boardGroupId)
        .eq(QStringLiteral("user_id"), userId)
        .limit(1);
    return q;
}

PostgrestQuery departmentsQuery(const supabase::SupabaseClient &c)
{
    PostgrestQuery q = c.from(QStringLiteral("employee_departments"));
    q.select(QStringLiteral("user_id, department"));
    return q;
}

QHash<QString, QString> readDepartments(const QJsonValue &data)
{
    QHash<QString, QString> out;
    const QJsonArray rows = data.toArray();
    for (const QJsonValue &row : rows) {
        const QJsonValue user = row.toObject().value(QLatin1String("user_id"));
        const QJsonValue department = row.toObject().value(QLatin1String("department"));
        if (user.isString() && department.isString())
            out.insert(user.toString(), department.toString());
    }
    return out;
}

QCoro::Task<Result<QList<Profile>>> loadAllProfiles()
{
    const supabase::SupabaseClient *c = supabase::supabaseClient();
    if (!c)
        co_return noBackendError();
    const PostgrestQuery q = allProfilesQuery(*c);
    const Result<PostgrestResponse> r = co_await q.execute();
    if (!r.ok())
        co_return r.error();
    Result<QList<Profile>> out = readProfileRows(r.value().data, &Profile::fromJson);
    co_return out;
}

QCoro::Task<Result<QList<Profile>>> loadGroupMembers(QString groupId)
{
    const supabase::SupabaseClient *c = supabase::supabaseClient();
    if (!c)
        co_return noBackendError();
    const PostgrestQuery q = groupMembersQuery(*c, groupId);
    const Result<PostgrestResponse> r = co_await q.execute();
    if (!r.ok())
        co_return r.error();
    Result<QList<Profile>> out = readProfileRows(r.value().data, &groupMemberProfile);
    co_return out;
}

QCoro::Task<Result<std::optional<Profile>>> loadProfileById(QString userId)
{
    const supabase::SupabaseClient *c = supabase::supabaseClient();
    if (!c)
        co_return noBackendError();
    const PostgrestQuery q = profileByIdQuery(*c, userId);
    const Result<PostgrestResponse> r = co_await q.execute();
    if (!r.ok())
        co_return r.error();
    if (r.value().data.isNull())
        co_return std::optional<Profile>();
    const Result<Profile> p = Profile::fromJson(r.value().data.toObject());
    if (!p.ok())
        co_return p.error();
    co_return std::optional<Profile>(p.value());
}

QCoro::Task<Result<bool>> loadIsBoardMember(QString userId)
{
    const supabase::SupabaseClient *c = supabase::supabaseClient();
    if (!c)
        co_return noBackendError();
    const PostgrestQuery q = boardMembershipQuery(*c, userId);
    const Result<PostgrestResponse> r = co_await q.execute();
    if (!r.ok())
        co_return r.error();
    co_return !r.value().data.toArray().isEmpty();
}

QCoro::Task<Result<QHash<QString, QString>>> loadDepartments()
{
    const supabase::SupabaseClient *c = supabase::supabaseClient();
    if (!c)
        co_return QHash<QString, QString>();
    const PostgrestQuery q = departmentsQuery(*c);
    const Result<PostgrestResponse> r = co_await q.execute();
    if (!r.ok())
        co_return QHash<QString, QString>();
    co_return readDepartments(r.value().data);
}

QCoro::Task<Result<std::optional<QString>>> loadUserEmail(QString userId)
{
    const std::optional<QString> email = co_await ApiService::instance()->getUserEmail(userId);
    co_return email;
}

// Starts a load for the build that `ref` belongs to and answers "loading" meanwhile.
template<typename T>
std::shared_ptr<AsyncValue<T>> startLoad(Ref &ref, std::function<QCoro::Task<Result<T>>()> load)
{
    detail::runAsyncLoad<T>(ref, [load = std::move(load)](Ref &) { return load(); }, std::nullopt);
    return std::make_shared<AsyncValue<T>>(AsyncValue<T>::loading());
}

// Every group's member list watches this; invalidating it rebuilds them all.
const Provider<int> groupMembersGenerationProvider{QStringLiteral("groupMembersGenerationProvider"),
                                                    [](Ref &) { return std::make_shared<int>(0); }};

} // namespace

Result<Profile> groupMemberProfile(const QJsonObject &membershipRow)
{
    const QJsonValue embedded = membershipRow.value(QLatin1String("profiles"));
    if (!embedded.isObject())
        return Error{Error::Kind::Parse, {}, QStringLiteral("thành viên nhóm: thiếu hồ sơ"), {}, {}, 0};
    QJsonObject profile = embedded.toObject();
    const QJsonValue ownRole = profile.value(QLatin1String("role"));
    const bool isBot = ownRole.isString() && ownRole.toString() == Profile::kRoleBot;
    if (!isBot) {
        const QJsonValue groupRole = membershipRow.value(QLatin1String("role"));
        profile.insert(QLatin1String("role"),
                       groupRole.isUndefined() || groupRole.isNull() ? QJsonValue(Profile::kRoleMember) : groupRole);
    }
    return Profile::fromJson(profile);
}

const Provider<AsyncValue<QList<Profile>>> allProfilesProvider = asyncProvider<QList<Profile>>(
    QStringLiteral("allProfilesProvider"), [](Ref &) { return loadAllProfiles(); }, ProviderLifetime::KeepAlive);

const ProviderFamily<AsyncValue<QList<Profile>>, QString> groupMembersProvider{
    QStringLiteral("groupMembersProvider"),
    [](Ref &ref, const QString &groupId) {
        ref.watch(groupMembersGenerationProvider);
        return startLoad<QList<Profile>>(ref, [groupId] { return loadGroupMembers(groupId); });
    },
    ProviderLifetime::KeepAlive};

const ProviderFamily<AsyncValue<std::optional<Profile>>, QString> profileByIdProvider{
    QStringLiteral("profileByIdProvider"), [](Ref &ref, const QString &userId) {
        using Value = AsyncValue<std::optional<Profile>>;
        if (userId.isEmpty())
            return std::make_shared<Value>(Value::data(std::nullopt));
        return startLoad<std::optional<Profile>>(ref, [userId] { return loadProfileById(userId); });
    }};

const Provider<AsyncValue<bool>> isBoardMemberProvider{
    QStringLiteral("isBoardMemberProvider"),
    [](Ref &ref) {
        const std::shared_ptr<QString> user = ref.watch(currentUserIdProvider);
        const QString userId = user ? *user : QString();
        return startLoad<bool>(ref, [userId] { return loadIsBoardMember(userId); });
    },
    ProviderLifetime::KeepAlive};

const Provider<AsyncValue<QHash<QString, QString>>> userDepartmentsProvider =
    asyncProvider<QHash<QString, QString>>(
        QStringLiteral("userDepartmentsProvider"), [](Ref &) { return loadDepartments(); },
        ProviderLifetime::KeepAlive);

const ProviderFamily<AsyncValue<std::optional<QString>>, QString> userEmailProvider{
    QStringLiteral("userEmailProvider"),
    [](Ref &ref, const QString &userId) {
        return startLoad<std::optional<QString>>(ref, [userId] { return loadUserEmail(userId); });
    },
    ProviderLifetime::KeepAlive};

void invalidateAllGroupMembers(ProviderContainer &container)
{
    container.invalidate(groupMembersGenerationProvider);
}

} // namespace kv
