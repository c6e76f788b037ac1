#include "supabase/counting_http_client.h"

#include "utils/async.h"
#include "utils/clock.h"

namespace kv::supabase {

namespace {
using Outcome = PendingResult<Result<HttpResponse>>;

QCoro::Task<> forwardOutcome(QCoro::Task<Result<HttpResponse>> inner, Outcome outcome)
{
    Result<HttpResponse> r = co_await std::move(inner);
    outcome.set(std::move(r));
}
} // namespace

CountingHttpClient::CountingHttpClient(std::shared_ptr<HttpClient> inner, qint64 timeoutMs,
                                       RequestCounter *counter)
    : m_inner(std::move(inner)), m_timeoutMs(timeoutMs), m_counter(counter)
{
}

void CountingHttpClient::close()
{
    if (m_inner)
        m_inner->close();
}

void CountingHttpClient::dropConnections()
{
    if (m_inner)
        m_inner->dropConnections();
}

QCoro::Task<Result<HttpResponse>> CountingHttpClient::send(HttpRequest request)
{
    const QString key = RequestCounter::endpointKey(request.method, request.url);
    m_counter->record(key);

    auto control = request.control ? request.control : std::make_shared<HttpRequestControl>();
    request.control = control;

    Outcome outcome;
    auto timer = std::make_shared<Timer>();
    RequestCounter *counter = m_counter;
    const std::weak_ptr<HttpClient> inner = m_inner;
    timer->start(m_timeoutMs, [outcome, control, counter, key, inner]() mutable {
        if (outcome.isSet() || control->headersReceived())
            return;
        counter->recordTimeout(key);
        // The connection that swallowed the request is likely dead, and so are its pooled siblings:
        // whatever the caller sends next goes over a fresh one.
        if (const auto client = inner.lock())
            client->dropConnections();
        // Settle first: aborting may finish the inner request synchronously.
        outcome.set(Error::timeout());
        control->abort();
    });
    control->setHeadersHandler([timer] { timer->stop(); });

    forwardOutcome(m_inner->send(std::move(request)), outcome);

    Result<HttpResponse> result = co_await outcome.wait();
    timer->stop();
    control->setHeadersHandler({});
    co_return result;
}

} // namespace kv::supabase
