/*
 * Asks the backend's Edge Function for a call token and turns the answer into a CallToken or an
 * Error. fetchCallToken starts the request and a timer that share one Outcome, and whichever
 * settles it first decides what the waiting coroutine sees. An answer then has to pass the HTTP
 * status, the JSON parser and a check of its fields, in that order. For a malformed answer,
 * tokenError puts the answer itself into the message.
 */
#include "features/calls/providers/call_token.h"

#include "services/backend/device_id.h"
#include "supabase/service_context.h"
#include "supabase/supabase_client.h"
#include "utils/async.h"
#include "utils/clock.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace kv {

namespace {

using Outcome = PendingResult<Result<supabase::HttpResponse>>;

QCoro::Task<> forward(QCoro::Task<Result<supabase::HttpResponse>> inner, Outcome outcome)
{
    Result<supabase::HttpResponse> r = co_await std::move(inner);
    outcome.set(std::move(r));
}

Error tokenError(const QJsonValue &answer)
{
    QString text;
    if (answer.isObject())
        text = QString::fromUtf8(QJsonDocument(answer.toObject()).toJson(QJsonDocument::Compact));
    else if (answer.isArray())
        text = QString::fromUtf8(QJsonDocument(answer.toArray()).toJson(QJsonDocument::Compact));
    else if (answer.isString())
        text = answer.toString();
    else
        text = QStringLiteral("null");
    return Error::other(QStringLiteral("Không lấy được token Agora: ") + text);
}

QByteArray requestBody(const QString &channel)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("channel"), channel}, {QStringLiteral("device_id"), DeviceId::get()}})
        .toJson(QJsonDocument::Compact);
}

} // namespace

QCoro::Task<Result<CallToken>> fetchCallToken(QString channel, qint64 timeoutMs)
{
    supabase::SupabaseClient *client = supabase::supabaseClient();
    if (!client || !client->httpClient())
        co_return Error::other(QStringLiteral("Không lấy được token Agora: chưa kết nối máy chủ"));
    const QString accessToken = client->auth() ? client->auth()->accessToken() : QString();
    supabase::HttpRequest request;
    request.method = "POST";
    QUrl url = client->url();
    url.setPath(url.path() + QStringLiteral("/functions/v1/agora-token"));
    request.url = url;
    request.setHeader("apikey", client->anonKey().toUtf8());
    // Without a signed-in session the anon key doubles as the bearer token, so the header is still
    // well formed.
    request.setHeader("Authorization", "Bearer " + (accessToken.isEmpty() ? client->anonKey() : accessToken).toUtf8());
    request.setHeader("Content-Type", "application/json");
    request.body = requestBody(channel);
    // Shared by the request and the timer's lambda, so the timer can still abort after the request
    // has been moved into send().
    auto control = std::make_shared<supabase::HttpRequestControl>();
    request.control = control;

    Outcome outcome;
    const Clock::TimerId timer = clock().schedule(timeoutMs, [outcome, control]() mutable {
        // Settle first: aborting may finish the request at once.
        if (outcome.set(Error::timeout()))
            control->abort();
    });
    // Deliberately not awaited: a QCoro task starts at once and runs on after its handle is
    // dropped, so the reply reaches `outcome` while this coroutine waits there.
    forward(client->httpClient()->send(std::move(request)), outcome);
    const Result<supabase::HttpResponse> sent = co_await outcome.wait();
    clock().cancel(timer);
    if (!sent.ok())
        co_return sent.error();
    const supabase::HttpResponse &response = sent.value();
    if (!response.isSuccess())
        co_return supabase::errorFromResponse(response);
    const Result<QJsonValue> body = supabase::parseJsonBody(response.body);
    // Text that is not JSON is wrapped as a JSON string, so the message shows it unchanged.
    if (!body.ok())
        co_return tokenError(QJsonValue(QString::fromUtf8(response.body)));
    const QJsonObject o = body.value().toObject();
    const QJsonValue token = o.value(QLatin1String("token"));
    const QJsonValue uid = o.value(QLatin1String("uid"));
    // toObject() on a non-object gives an empty object, so the reads above are harmless before
    // this test. {"token":"a","uid":"5"} is refused because its uid is text.
    if (!body.value().isObject() || !token.isString() || token.toString().isEmpty() || !uid.isDouble())
        co_return tokenError(body.value());
    co_return CallToken{token.toString(), qint64(uid.toDouble())};
}

} // namespace kv
