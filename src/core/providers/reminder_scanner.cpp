#include "providers/reminder_scanner.h"

#include "providers/current_user.h"
#include "supabase/supabase_client.h"

#include <memory>

namespace kv {

namespace {

supabase::PostgrestQuery procedure(const supabase::SupabaseClient &c, const char *name)
{
    return c.rpc(QString::fromLatin1(name));
}

QCoro::Task<> callIgnoringFailure(supabase::PostgrestQuery q)
{
    const Result<supabase::PostgrestResponse> r = co_await q.execute();
    Q_UNUSED(r);
}

} // namespace

void DeadlineScanner::applyVisibility(AppVisibility v)
{
    if (v == AppVisibility::foreground)
        resume();
    else
        pause();
}

void DeadlineScanner::resume()
{
    if (m_running)
        return;
    m_running = true;
    if (!m_pausedAt || m_pausedAt->msecsTo(clock().now()) > kIntervalMs)
        scan();
    if (!m_timer.isActive())
        m_timer.startPeriodic(kIntervalMs, [] { scan(); });
}

void DeadlineScanner::pause()
{
    if (!m_running)
        return;
    m_running = false;
    m_pausedAt = clock().now().toLocalTime();
    m_timer.stop();
}

void DeadlineScanner::stop()
{
    m_timer.stop();
    m_running = false;
}

QCoro::Task<> DeadlineScanner::scan()
{
    const supabase::SupabaseClient *c = supabase::supabaseClient();
    if (!c)
        co_return;
    const supabase::PostgrestQuery deadlines = procedure(*c, "run_deadline_reminders");
    const supabase::PostgrestQuery events = procedure(*c, "run_event_reminders");
    co_await callIgnoringFailure(deadlines);
    co_await callIgnoringFailure(events);
}

const Provider<bool> deadlineScanProvider{
    QStringLiteral("deadlineScanProvider"), [](Ref &ref) {
        const QString userId = *ref.watch(currentUserIdProvider);
        if (userId.isEmpty())
            return std::make_shared<bool>(false);
        auto scanner = std::make_shared<DeadlineScanner>();
        const std::weak_ptr<DeadlineScanner> weak = scanner;
        scanner->applyVisibility(ref.read(appVisibilityProvider)->visibility);
        ref.listen<AppVisibilityState>(appVisibilityProvider, [weak](const std::shared_ptr<AppVisibilityState> &v) {
            if (const auto s = weak.lock(); s && v)
                s->applyVisibility(v->visibility);
        });
        ref.onDispose([scanner] { scanner->stop(); });
        return std::make_shared<bool>(true);
    }};

} // namespace kv
