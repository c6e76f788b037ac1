#pragma once

#include "supabase/http_client.h"
#include "supabase/postgrest.h"

#include <memory>

namespace kv::supabase {

class SupabaseClient;

// Puts a limit on the whole of each exchange it carries, on top of the client it wraps: when `limitMs`
// pass without a complete answer the request is aborted and its caller gets Error::Kind::Timeout at
// once (a late answer is dropped). Timers run on the program's clock.
class LimitedHttpClient final : public HttpClient
{
public:
    LimitedHttpClient(std::shared_ptr<HttpClient> inner, qint64 limitMs);

    QCoro::Task<Result<HttpResponse>> send(HttpRequest request) override;
    void close() override;
    void dropConnections() override;

private:
    std::shared_ptr<HttpClient> m_inner;
    qint64 m_limitMs;
};

// Queries of `client` (its project, key, session and connections) whose every call is given up after
// `limitMs`: `LimitedCalls(client, 10000).from("messages").insert(row).execute()`.
class LimitedCalls
{
public:
    LimitedCalls(const SupabaseClient &client, qint64 limitMs);

    PostgrestQuery from(const QString &table) const;
    PostgrestQuery rpc(const QString &name, const QJsonObject &params = {}) const;

private:
    std::shared_ptr<ServiceContext> m_context;
};

} // namespace kv::supabase
