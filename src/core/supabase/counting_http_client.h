#pragma once

#include "supabase/http_client.h"
#include "supabase/request_counter.h"

#include <memory>

namespace kv::supabase {

// Wraps the client that really sends: counts every request in a RequestCounter and gives it a
// time-out for the wait until the status line and headers arrive. A request that times out is
// aborted, the pooled connections are dropped, and its caller gets Error::Kind::Timeout at once; a
// later answer is dropped.
class CountingHttpClient final : public HttpClient
{
public:
    static constexpr qint64 kDefaultTimeoutMs = 15000;

    explicit CountingHttpClient(std::shared_ptr<HttpClient> inner, qint64 timeoutMs = kDefaultTimeoutMs,
                                RequestCounter *counter = &requestCounter());

    QCoro::Task<Result<HttpResponse>> send(HttpRequest request) override;
    void close() override;
    void dropConnections() override;

    qint64 timeoutMs() const { return m_timeoutMs; }

private:
    std::shared_ptr<HttpClient> m_inner;
    qint64 m_timeoutMs;
    RequestCounter *m_counter;
};

} // namespace kv::supabase
