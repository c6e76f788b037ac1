#pragma once

// An HTTP client for tests: records each request ("POST /rest/v1/rpc/touch_last_seen" and its query)
// and answers chosen ones with a network error without sending them; the rest go to the client it wraps.

#include "supabase/http_client.h"
#include "utils/async.h"
#include "utils/result.h"

#include <QScopeGuard>
#include <QSet>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

namespace kv::test {

inline QString requestKey(const supabase::HttpRequest &r)
{
    return QString::fromLatin1(r.method) + QLatin1Char(' ') + r.url.path();
}

inline Error refusedByTest()
{
    return Error::network(QStringLiteral("refused by the test"));
}

class RecordingHttpClient final : public supabase::HttpClient
{
public:
    QStringList sent;        // "POST /rest/v1/rpc/touch_last_seen", in order of sending
    QStringList queries;     // the decoded query of each request, same order
    QList<QByteArray> bodies; // the body of each request, same order
    QSet<QString> failPaths; // answered with a network error without being sent
    QSet<QString> failKeys;  // the same, by "METHOD /path"
    std::function<bool(const supabase::HttpRequest &)> failIf; // the same, by what the request holds
    // Requests it accepts wait, unsent, until release().
    std::function<bool(const supabase::HttpRequest &)> holdIf;
    // Requests it accepts are sent, and their answers wait until release() (an answer that comes late).
    std::function<bool(const supabase::HttpRequest &)> holdAnswerIf;

    void release()
    {
        PendingResult<bool> gate = std::exchange(m_gate, PendingResult<bool>());
        gate.set(true);
    }

    RecordingHttpClient() = default;
    explicit RecordingHttpClient(std::shared_ptr<supabase::HttpClient> inner) : m_inner(std::move(inner)) {}

    QCoro::Task<Result<supabase::HttpResponse>> send(supabase::HttpRequest request) override
    {
        ++m_inFlight;
        const auto done = qScopeGuard([this] { --m_inFlight; });
        sent << requestKey(request);
        queries << request.url.query(QUrl::FullyDecoded);
        bodies << request.body;
        if (failPaths.contains(request.url.path()) || failKeys.contains(sent.last()) || (failIf && failIf(request)))
            co_return refusedByTest();
        if (holdIf && holdIf(request)) {
            const PendingResult<bool> gate = m_gate;
            co_await gate.wait();
        }
        const bool holdAnswer = holdAnswerIf && holdAnswerIf(request);
        auto inner = m_inner; // keep the client alive while this request runs
        Result<supabase::HttpResponse> r = co_await inner->send(std::move(request));
        if (holdAnswer) {
            const PendingResult<bool> gate = m_gate;
            co_await gate.wait();
        }
        co_return r;
    }
    void close() override { m_inner->close(); }
    void dropConnections() override { m_inner->dropConnections(); }

    int count(const QString &key) const { return int(sent.count(key)); }
    // Requests sent (or held) and not yet answered.
    int inFlight() const { return m_inFlight; }
    // Requests to `key` whose query contains `part`.
    int count(const QString &key, const QString &part) const
    {
        int n = 0;
        for (qsizetype i = 0; i < sent.size(); ++i)
            n += sent.at(i) == key && queries.at(i).contains(part) ? 1 : 0;
        return n;
    }

private:
    PendingResult<bool> m_gate;
    int m_inFlight = 0;
    std::shared_ptr<supabase::HttpClient> m_inner = std::make_shared<supabase::PlainHttpClient>();
};

} // namespace kv::test
