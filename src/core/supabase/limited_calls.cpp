#include "supabase/limited_calls.h"

#include "supabase/gotrue.h"
#include "supabase/supabase_client.h"
#include "utils/async.h"
#include "utils/clock.h"

#include <QPointer>

namespace kv::supabase {

namespace {
using Outcome = PendingResult<Result<HttpResponse>>;

QCoro::Task<> settle(std::shared_ptr<HttpClient> inner, HttpRequest request, Outcome outcome)
{
    Result<HttpResponse> r = co_await inner->send(std::move(request));
    outcome.set(std::move(r));
}
} // namespace

LimitedHttpClient::LimitedHttpClient(std::shared_ptr<HttpClient> inner, qint64 limitMs)
    : m_inner(std::move(inner)), m_limitMs(limitMs)
{
}

void LimitedHttpClient::close()
{
    m_inner->close();
}

void LimitedHttpClient::dropConnections()
{
    m_inner->dropConnections();
}

QCoro::Task<Result<HttpResponse>> LimitedHttpClient::send(HttpRequest request)
{
    auto control = request.control ? request.control : std::make_shared<HttpRequestControl>();
    request.control = control;
    Outcome outcome;
    const Clock::TimerId timer = clock().schedule(m_limitMs, [outcome, control]() mutable {
        // Settle first: aborting may finish the request synchronously.
        if (outcome.set(Error::timeout()))
            control->abort();
    });
    settle(m_inner, std::move(request), outcome);
    Result<HttpResponse> r = co_await outcome.wait();
    clock().cancel(timer);
    co_return r;
}

LimitedCalls::LimitedCalls(const SupabaseClient &client, qint64 limitMs) : m_context(std::make_shared<ServiceContext>())
{
    m_context->baseUrl = client.url();
    m_context->anonKey = client.anonKey();
    m_context->http = std::make_shared<LimitedHttpClient>(client.httpClient(), limitMs);
    QPointer<AuthClient> auth(client.auth());
    m_context->accessToken = [auth] { return auth ? auth->accessToken() : QString(); };
}

PostgrestQuery LimitedCalls::from(const QString &table) const
{
    return PostgrestQuery(m_context, table);
}

PostgrestQuery LimitedCalls::rpc(const QString &name, const QJsonObject &params) const
{
    return PostgrestQuery::rpc(m_context, name, params);
}

} // namespace kv::supabase
