#include "feature/rpc_code.h"

#include "supabase/supabase_client.h"
#include "utils/log.h"

namespace kv {

QString answerCode(const QJsonValue &answer)
{
    const QJsonValue code = answer.isObject() ? answer.toObject().value(QStringLiteral("code")) : QJsonValue();
    return code.isString() ? code.toString() : QStringLiteral("error");
}

QCoro::Task<RpcAnswer> callForAnswer(QString procedure, QJsonObject params, QString logPrefix)
{
    const QString error = QStringLiteral("error");
    supabase::SupabaseClient *client = supabase::supabaseClient();
    if (!client)
        co_return RpcAnswer{error, QJsonValue(QJsonValue::Undefined)};
    const supabase::PostgrestQuery q = client->rpc(procedure, params);
    const Result<supabase::PostgrestResponse> r = co_await q.execute();
    if (!r.ok()) {
        logLine(logPrefix, procedure + QStringLiteral(" lỗi: ") + r.error().toString());
        co_return RpcAnswer{error, QJsonValue(QJsonValue::Undefined)};
    }
    const QJsonValue answer = r.value().data;
    const QJsonValue code = answer.isObject() ? answer.toObject().value(QStringLiteral("code")) : QJsonValue();
    if (!code.isString())
        logLine(logPrefix, procedure + QStringLiteral(": câu trả lời không có mã"));
    co_return RpcAnswer{answerCode(answer), answer};
}

QCoro::Task<QString> callForCode(QString procedure, QJsonObject params, QString logPrefix)
{
    const RpcAnswer a = co_await callForAnswer(std::move(procedure), std::move(params), std::move(logPrefix));
    co_return a.code;
}

} // namespace kv
