/*
 * Loads leave requests, the pending count and the approver pool from the backend and offers them
 * as providers. Each provider watches the signed-in user's id, so a change of user builds it
 * again, then starts a loader. The loader fetches the client, builds its query, awaits it and
 * turns the rows into models or an error. The list and the pool are plain loads through
 * startLoad(), while the count and the single request use liveLoad() with a change feed on
 * leave_requests.
 */
#include "features/leave/providers/leave_providers.h"

#include "providers/backend_errors.h"
#include "providers/current_user.h"
#include "services/backend/live_query.h"
#include "supabase/supabase_client.h"

#include <QJsonArray>

namespace kv {

namespace {

using supabase::PostgrestQuery;
using supabase::PostgrestResponse;

Error parseError(const QString &what)
{
    return Error{Error::Kind::Parse, {}, what, {}, {}, 0};
}

// The signed-in user of the backend client's own session; empty without one.
QString sessionUserId()
{
    // The client, its auth part and the session can each be absent, and all three cases end as an
    // empty id.
    const supabase::SupabaseClient *c = supabase::supabaseClient();
    if (!c || !c->auth())
        return QString();
    const std::optional<supabase::Session> s = c->auth()->currentSession();
    // A user object without an "id" also gives an empty string, so callers have one case to test.
    return s ? s->user.value(QLatin1String("id")).toString() : QString();
}

// Queries are built outside the coroutines (GCC 12 and string literals there).
PostgrestQuery listQuery(const supabase::SupabaseClient &c)
{
    PostgrestQuery q = c.from(QStringLiteral("leave_requests"));
    // The calls change q itself, which is why the result of the chain can be dropped and q
    // returned.
    q.select(leaveRequestColumns()).order(QStringLiteral("created_at"), supabase::Order::Descending, supabase::Nulls::Last);
    return q;
}

PostgrestQuery detailQuery(const supabase::SupabaseClient &c, const QString &id)
{
    PostgrestQuery q = c.from(QStringLiteral("leave_requests"));
    // maybeSingle() makes the answer one object or null instead of an array, which is the shape
    // loadDetail() expects.
    q.select(leaveRequestColumns()).eq(QStringLiteral("id"), id).maybeSingle();
    return q;
}

PostgrestQuery pendingQuery(const supabase::SupabaseClient &c, const QString &userId)
{
    PostgrestQuery q = c.from(QStringLiteral("leave_requests"));
    // Only the number of rows is used, so the id column is enough.
    q.select(QStringLiteral("id"))
        .eq(QStringLiteral("approver_id"), userId)
        .eq(QStringLiteral("status"), QStringLiteral("pending"));
    return q;
}

PostgrestQuery poolQuery(const supabase::SupabaseClient &c)
{
    PostgrestQuery q = c.from(QStringLiteral("leave_approver_pool"));
    // The person arrives nested under "profiles", the key readApproverPool() reads.
    q.select(QStringLiteral("sort_order, profiles(id,display_name,avatar_url)"))
        .eq(QStringLiteral("active"), true)
        .order(QStringLiteral("sort_order"), supabase::Order::Descending, supabase::Nulls::Last);
    return q;
}

QCoro::Task<Result<QList<LeaveRequest>>> loadList()
{
    const supabase::SupabaseClient *c = supabase::supabaseClient();
    if (!c)
        co_return noBackendError();
    const PostgrestQuery q = listQuery(*c);
    const Result<PostgrestResponse> r = co_await q.execute();
    if (!r.ok())
        co_return r.error();
    co_return readLeaveRequests(r.value().data);
}

QCoro::Task<Result<int>> loadPendingCount()
{
    const supabase::SupabaseClient *c = supabase::supabaseClient();
    const QString userId = sessionUserId();
    // No client or no user counts as nothing pending, where the other loaders report a missing
    // client as an error.
    if (!c || userId.isEmpty())
        co_return 0;
    const PostgrestQuery q = pendingQuery(*c, userId);
    const Result<PostgrestResponse> r = co_await q.execute();
    if (!r.ok())
        co_return r.error();
    // The count is the array's length: three rows give 3, and data that is no array gives 0.
    co_return int(r.value().data.toArray().size());
}

// The id is taken by value because a coroutine keeps its parameters in its own frame; a reference
// could dangle once the query suspends.
QCoro::Task<Result<std::optional<LeaveRequest>>> loadDetail(QString id)
{
    const supabase::SupabaseClient *c = supabase::supabaseClient();
    if (!c)
        co_return noBackendError();
    const PostgrestQuery q = detailQuery(*c, id);
    const Result<PostgrestResponse> r = co_await q.execute();
    if (!r.ok()) {
        // Text that cannot be an id names no request, so it ends as "none" and the detail page
        // shows Missing rather than Failed.
        if (isNotAnIdError(r.error()))
            co_return std::optional<LeaveRequest>();
        co_return r.error();
    }
    const QJsonValue data = r.value().data;
    // No matching row is a successful answer without a request, not an error.
    if (data.isNull() || data.isUndefined())
        co_return std::optional<LeaveRequest>();
    if (!data.isObject())
        co_return parseError(QStringLiteral("đơn xin phép: câu trả lời không phải đối tượng"));
    Result<LeaveRequest> one = LeaveRequest::fromJson(data.toObject());
    if (!one.ok())
        co_return one.error();
    co_return std::optional<LeaveRequest>(std::move(one).value());
}

QCoro::Task<Result<QList<MiniProfile>>> loadPool()
{
    const supabase::SupabaseClient *c = supabase::supabaseClient();
    if (!c)
        co_return noBackendError();
    const PostgrestQuery q = poolQuery(*c);
    const Result<PostgrestResponse> r = co_await q.execute();
    if (!r.ok())
        co_return r.error();
    co_return readApproverPool(r.value().data);
}

// Starts the load and returns a loading value at once; the outcome reaches the provider through
// runAsyncLoad(), not through this return value.
template<typename T>
std::shared_ptr<AsyncValue<T>> startLoad(Ref &ref, std::function<QCoro::Task<Result<T>>()> load)
{
    detail::runAsyncLoad<T>(ref, [load = std::move(load)](Ref &) { return load(); }, std::nullopt);
    return std::make_shared<AsyncValue<T>>(AsyncValue<T>::loading());
}

} // namespace

QString leaveRequestColumns()
{
    // All three people come from the same profiles table, so each embed names its foreign key to
    // tell PostgREST which relation to follow. The aliases requester, approver and handover keep
    // the three apart in the answer.
    return QStringLiteral("*, requester:profiles!leave_requests_requester_id_fkey(id,display_name,avatar_url), "
                          "approver:profiles!leave_requests_approver_id_fkey(id,display_name,avatar_url), "
                          "handover:profiles!leave_requests_handover_to_fkey(id,display_name,avatar_url)");
}

Result<QList<MiniProfile>> readApproverPool(const QJsonValue &rows)
{
    QList<MiniProfile> out;
    // Data that is not an array becomes an empty array here and so an empty pool.
    const QJsonArray list = rows.toArray();
    out.reserve(list.size());
    for (const QJsonValue &row : list) {
        // One row that cannot be read fails the whole pool; no partial list is returned.
        Result<MiniProfile> p = MiniProfile::fromJson(row.toObject().value(QLatin1String("profiles")));
        if (!p.ok())
            return p.error();
        out.append(std::move(p).value());
    }
    return out;
}

const Provider<AsyncValue<QList<LeaveRequest>>> myLeavesProvider{
    QStringLiteral("myLeavesProvider"), [](Ref &ref) {
        ref.watch(currentUserIdProvider);
        return startLoad<QList<LeaveRequest>>(ref, [] { return loadList(); });
    }};

const Provider<AsyncValue<int>> pendingApprovalCountProvider{
    QStringLiteral("pendingApprovalCountProvider"), [](Ref &ref) {
        ref.watch(currentUserIdProvider);
        // The feed's second field is left empty here, while the detail feed below puts its row
        // filter there.
        return liveLoad<int>(ref, QStringLiteral("leave-pending"), {ChangeFeed{QStringLiteral("leave_requests"), {}}},
                             [] { return loadPendingCount(); });
    }};

// The id is part of both the feed's name and its filter: for "42" they are "leave-detail-42" and
// "id=eq.42". The loader lambda holds its own copy of the id for later reads.
const ProviderFamily<AsyncValue<std::optional<LeaveRequest>>, QString> leaveDetailProvider{
    QStringLiteral("leaveDetailProvider"), [](Ref &ref, const QString &id) {
        ref.watch(currentUserIdProvider);
        // An open request follows its row: a decision made elsewhere shows at once.
        return liveLoad<std::optional<LeaveRequest>>(ref, QStringLiteral("leave-detail-") + id,
                                                     {ChangeFeed{QStringLiteral("leave_requests"), QStringLiteral("id=eq.") + id}},
                                                     [id] { return loadDetail(id); });
    }};

const Provider<AsyncValue<QList<MiniProfile>>> leaveApproverPoolProvider{
    QStringLiteral("leaveApproverPoolProvider"), [](Ref &ref) {
        ref.watch(currentUserIdProvider);
        return startLoad<QList<MiniProfile>>(ref, [] { return loadPool(); });
    }};

} // namespace kv
