#include "services/backend/catch_up_retry.h"

#include "supabase/supabase_client.h"
#include "utils/async.h"
#include "utils/log.h"

#include <algorithm>

namespace kv {

namespace {

constexpr QStringView kCatchUpLog = u"[catch-up] ";

QString signedInUserId()
{
    const supabase::SupabaseClient *client = supabase::supabaseClient();
    if (!client || !client->auth())
        return {};
    const std::optional<supabase::Session> session = client->auth()->currentSession();
    return session ? session->userId() : QString();
}

QCoro::Task<> runRetries(QString what, Liveness owner, std::function<QCoro::Task<Result<void>>()> attempt,
                         std::shared_ptr<bool> running)
{
    QCoro::Task<bool> retries = retryCatchUp(std::move(what), std::move(owner), std::move(attempt));
    const bool ok = co_await std::move(retries);
    Q_UNUSED(ok);
    *running = false;
}

} // namespace

QCoro::Task<bool> retryCatchUp(QString what, Liveness owner, std::function<QCoro::Task<Result<void>>()> attempt)
{
    const QString userId = signedInUserId();
    qint64 delayMs = catch_up::kFirstDelayMs;
    for (;;) {
        if (!owner || signedInUserId() != userId)
            co_return false;
        const Result<void> result = co_await attempt();
        if (result.ok())
            co_return true;
        if (!owner || result.error().kind == Error::Kind::Cancelled)
            co_return false;
        logLine(kCatchUpLog, what + QStringLiteral(" failed: ") + result.error().toString() + QStringLiteral(", again in ")
                          + QString::number(delayMs / 1000) + QStringLiteral(" s"));
        co_await sleepFor(delayMs);
        delayMs = std::min(delayMs * 2, catch_up::kMaxDelayMs);
    }
}

QCoro::Task<Result<void>> cancelledAttempt()
{
    co_return Error::cancelled();
}

void CatchUp::start(QString what, Liveness owner, std::function<QCoro::Task<Result<void>>()> attempt)
{
    if (*m_running) {
        attempt();
        return;
    }
    *m_running = true;
    runRetries(std::move(what), std::move(owner), std::move(attempt), m_running);
}

} // namespace kv
