#include "features/auth/providers/push_service.h"

#include "supabase/supabase_client.h"
#include "utils/log.h"

namespace kv {

namespace {

constexpr QStringView kLogPrefix = u"PushService: ";

supabase::PostgrestQuery deleteTokensQuery(const supabase::SupabaseClient &c, const QString &userId)
{
    supabase::PostgrestQuery q = c.from(QStringLiteral("device_tokens"));
    q.remove().eq(QStringLiteral("user_id"), userId).in(QStringLiteral("device_name"), {PushService::kDeviceName});
    return q;
}

void logFailure(const QString &error)
{
    logLine(kLogPrefix, QStringLiteral("unregisterToken (xoá DB) lỗi: ") + error);
}

} // namespace

QCoro::Task<> PushService::unregisterToken(QString userId)
{
    const supabase::SupabaseClient *c = supabase::supabaseClient();
    if (!c) {
        logFailure(QString::fromUtf8("máy chủ chưa được khởi tạo"));
        co_return;
    }
    const supabase::PostgrestQuery q = deleteTokensQuery(*c, userId);
    const Result<supabase::PostgrestResponse> r = co_await q.execute();
    if (!r.ok())
        logFailure(r.error().toString());
}

} // namespace kv
