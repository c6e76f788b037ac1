#include "providers/last_seen_writer.h"

#include "providers/current_user.h"
#include "supabase/supabase_client.h"

#include <memory>

namespace kv {

namespace {

supabase::PostgrestQuery touchQuery(const supabase::SupabaseClient &c)
{
    return c.rpc(QStringLiteral("touch_last_seen"));
}

QCoro::Task<> touchDetached()
{
    co_await LastSeenWriter::touchNow();
}

} // namespace

void LastSeenWriter::applyVisibility(AppVisibility v)
{
    if (v == AppVisibility::foreground)
        resume();
    else
        pause();
}

void LastSeenWriter::resume()
{
    if (m_running)
        return;
    m_running = true;
    touchDetached();
    if (!m_timer.isActive())
        m_timer.startPeriodic(kIntervalMs, [] { touchDetached(); });
}

void LastSeenWriter::pause()
{
    if (!m_running)
        return;
    m_running = false;
    m_timer.stop();
    touchDetached();
}

void LastSeenWriter::stop()
{
    m_timer.stop();
    if (m_running) {
        m_running = false;
        touchDetached();
    }
}

QCoro::Task<> LastSeenWriter::touchNow()
{
    const supabase::SupabaseClient *c = supabase::supabaseClient();
    if (!c)
        co_return;
    const supabase::PostgrestQuery q = touchQuery(*c);
    const Result<supabase::PostgrestResponse> r = co_await q.execute();
    Q_UNUSED(r);
}

const Provider<bool> lastSeenWriterProvider{
    QStringLiteral("lastSeenWriterProvider"), [](Ref &ref) {
        const QString userId = *ref.watch(currentUserIdProvider);
        if (userId.isEmpty())
            return std::make_shared<bool>(false);
        auto writer = std::make_shared<LastSeenWriter>();
        const quint64 hook = BeforeQuitHooks::add([] { return LastSeenWriter::touchNow(); });
        const std::weak_ptr<LastSeenWriter> weak = writer;
        writer->applyVisibility(ref.read(appVisibilityProvider)->visibility);
        ref.listen<AppVisibilityState>(appVisibilityProvider, [weak](const std::shared_ptr<AppVisibilityState> &v) {
            if (const auto w = weak.lock(); w && v)
                w->applyVisibility(v->visibility);
        });
        ref.onDispose([writer, hook] {
            BeforeQuitHooks::remove(hook);
            writer->stop();
        });
        return std::make_shared<bool>(true);
    }};

} // namespace kv
