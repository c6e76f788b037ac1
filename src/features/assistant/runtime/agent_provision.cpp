/*
 * Asks one backend function for the values of a fixed link and turns each way this can fail into a
 * message. The coroutine checks for a session, sends the call and hands the outcome to a static
 * reader that keeps no state. An error status and a successful answer with an error in its body go
 * through the same mapping, so the same code gives the same failure kind either way.
 */
#include "features/assistant/runtime/agent_provision.h"

#include "features/assistant/runtime/bridge_protocol.h"
#include "supabase/supabase_client.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace kv::assistant {

namespace {

AgentProvisionFailure other(QString message)
{
    return {AgentProvisionFailure::Kind::Other, std::move(message)};
}

// A refusal with its code and message: "bad_email_format" is the e-mail one.
AgentProvisionFailure refusal(const QString &code, const QString &message)
{
    if (code == QLatin1String("bad_email_format"))
        return {AgentProvisionFailure::Kind::BadEmail, message};
    return other(QStringLiteral("Cấp phát link cố định lỗi: ") + message);
}

AgentProvisionResult readAnswer(const QJsonValue &data)
{
    if (!data.isObject()) {
        const QString text = data.isString() ? data.toString() : bridge::textForm(data);
        return other(QStringLiteral("Phản hồi cấp phát không hợp lệ: ") + text);
    }
    const QJsonObject o = data.toObject();
    const QJsonValue error = o.value(QLatin1String("error"));
    // A call can succeed and still carry a refusal in its body, so this is looked at before the
    // fields are.
    if (!error.isUndefined() && !error.isNull()) {
        const QJsonValue message = o.value(QLatin1String("message"));
        // The message falls back to the error itself and then to a fixed text, so {"error":"x"}
        // shows "x" after the prefix.
        const QString text = !message.isUndefined() && !message.isNull() ? bridge::textForm(message) : bridge::textForm(error);
        return refusal(bridge::textForm(error), text.isEmpty() ? QStringLiteral("lỗi không rõ") : text);
    }
    const char *keys[] = {"hostname", "tunnel_id", "tunnel_secret", "account_tag", "bridge_token"};
    // One missing or null field fails the whole answer, so a caller never gets a partly filled
    // set. Numbers pass too, as textForm turns them into text below.
    for (const char *key : keys) {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull())
            return other(QStringLiteral("Thiếu trường trong phản hồi cấp phát."));
    }
    return AgentProvision{bridge::textForm(o.value(QLatin1String("hostname"))),
                          bridge::textForm(o.value(QLatin1String("tunnel_id"))),
                          bridge::textForm(o.value(QLatin1String("tunnel_secret"))),
                          bridge::textForm(o.value(QLatin1String("account_tag"))),
                          bridge::textForm(o.value(QLatin1String("bridge_token")))};
}

} // namespace

QCoro::Task<AgentProvisionResult> AgentProvisionService::provision(bool reset)
{
    const supabase::SupabaseClient *client = supabase::supabaseClient();
    if (!client || !client->auth() || !client->auth()->currentSession())
        co_return other(QStringLiteral("Chưa đăng nhập Kestrovane trên máy này."));
    QJsonObject body;
    // The key is sent just for a reset; otherwise the body is an empty object.
    if (reset)
        body.insert(QStringLiteral("reset"), true);
    const supabase::FunctionsClient functions = client->functions();
    QCoro::Task<Result<QJsonValue>> call = functions.invoke(kFunction, body);
    const Result<QJsonValue> answer = co_await std::move(call);
    co_return readResult(answer);
}

AgentProvisionResult AgentProvisionService::readResult(const Result<QJsonValue> &answer)
{
    if (answer.ok())
        return readAnswer(answer.value());
    const Error &e = answer.error();
    // Zero or less is taken as no HTTP answer, which gives the could-not-call message and kind
    // Other.
    if (e.httpStatus > 0) {
        // The function answered with an error status: its details, when it gave any, say why.
        const QString message = !e.message.isEmpty() ? e.message : QStringLiteral("HTTP ") + QString::number(e.httpStatus);
        return refusal(e.code, message);
    }
    return other(QStringLiteral("Không gọi được cấp phát: ") + e.toString());
}

} // namespace kv::assistant
