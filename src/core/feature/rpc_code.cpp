#include "feature/rpc_code.h"

#include "supabase/supabase_client.h"
#include "utils/log.h"

namespace kv {

QCoro::Task<QString> callForCode(QString procedure, QJsonObject params, QString logPrefix)
{
    const QString error = QStringLiteral("error");
    supabase::SupabaseClient *client = supabase::supabaseClient();
    if (!client)
        co_return error;
    const supabase::PostgrestQuery q = client->rpc(procedure, params);
    const Result<supabase::PostgrestResponse> r = co_await q.execute();
    if (!r.ok()) {
        logLine(logPrefix, procedure + QStringLiteral(" lỗi: ") + r.error().toString());
        co_return error;
    }
    const QJsonValue answer = r.value().data;
    const QJsonValue code = answer.isObject() ? answer.toObject().value(QStringLiteral("code")) : QJsonValue();
    if (!code.isString()) {
        logLine(logPrefix, procedure + QStringLiteral(": câu trả lời không có mã"));
        co_return error;
    }
    co_return code.toString();
}

} // namespace kv
