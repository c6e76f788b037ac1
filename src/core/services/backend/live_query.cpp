#include "services/backend/live_query.h"

#include "services/backend/realtime_guard.h"
#include "supabase/supabase_client.h"

#include <QPointer>

namespace kv {

void followChanges(Ref &ref, const QString &name, const QList<ChangeFeed> &feeds, std::function<void()> onChange)
{
    auto notify = std::make_shared<std::function<void()>>(std::move(onChange));
    std::weak_ptr<std::function<void()>> weak = notify;
    auto build = [feeds, weak](const QString &topic) -> supabase::RealtimeChannel * {
        supabase::SupabaseClient *c = supabase::supabaseClient();
        if (!c)
            return nullptr;
        supabase::RealtimeChannel *ch = c->channel(topic);
        for (const ChangeFeed &feed : feeds) {
            ch->onPostgresChanges(supabase::PostgresChangeFilter{QStringLiteral("*"), QStringLiteral("public"), feed.table,
                                                                 feed.filter},
                                  [weak](const supabase::PostgresChangePayload &) {
                                      if (const auto fn = weak.lock())
                                          (*fn)();
                                  });
        }
        return ch;
    };
    auto *guard = new RealtimeGuard(name, build, [weak] {
        if (const auto fn = weak.lock())
            (*fn)();
    });
    guard->start();
    QPointer<RealtimeGuard> owned(guard);
    ref.onDispose([owned, notify]() mutable {
        notify.reset();
        if (owned) {
            owned->dispose();
            owned->deleteLater();
        }
    });
}

} // namespace kv
