/*
 * Fetches last sign-in times with one backend rpc and turns the JSON answer into a hash from user
 * id to local time. The provider runs the loader, which hands the response data to the parser. A
 * missing client, a failed request and an answer that is not a list all come back as the Result's
 * error.
 */
#include "features/admin/hr/last_sign_in.h"

#include "providers/backend_errors.h"
#include "supabase/supabase_client.h"

#include <QJsonArray>
#include <QJsonObject>

namespace kv {

Result<LastSignIns> parseLastSignIns(const QJsonValue &answer)
{
    if (!answer.isArray())
        return Error::other(QStringLiteral("admin_last_sign_in: câu trả lời không phải danh sách"));
    LastSignIns out;
    for (const QJsonValue &v : answer.toArray()) {
        const QJsonObject row = v.toObject();
        const QJsonValue id = row.value(QStringLiteral("user_id"));
        const QJsonValue at = row.value(QStringLiteral("last_sign_in_at"));
        // A null last_sign_in_at is not a string, so that row adds no entry, and
        // buildStaffSections reads the missing entry as no known sign-in.
        if (!id.isString() || id.toString().isEmpty() || !at.isString())
            continue;
        const QDateTime time = QDateTime::fromString(at.toString(), Qt::ISODateWithMs);
        if (!time.isValid())
            continue;
        out.insert(id.toString(), time.toLocalTime());
    }
    return out;
}

namespace {
QCoro::Task<Result<LastSignIns>> loadLastSignIns()
{
    const supabase::SupabaseClient *c = supabase::supabaseClient();
    if (!c)
        co_return noBackendError();
    // The query lives across the wait (a temporary inside co_await is unsafe with GCC 12).
    const supabase::PostgrestQuery query = c->rpc(QStringLiteral("admin_last_sign_in"));
    const Result<supabase::PostgrestResponse> r = co_await query.execute();
    if (!r.ok())
        co_return r.error();
    co_return parseLastSignIns(r.value().data);
}
} // namespace

const Provider<AsyncValue<LastSignIns>> lastSignInProvider = asyncProvider<LastSignIns>(
    QStringLiteral("lastSignInProvider"), [](Ref &) { return loadLastSignIns(); }, ProviderLifetime::KeepAlive);

} // namespace kv
