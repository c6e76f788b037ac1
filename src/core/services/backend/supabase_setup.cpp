#include "services/backend/supabase_setup.h"

#include "config/deployment.h"
#include "services/backend/file_session_storage.h"
#include "services/backend/link_watch.h"
#include "supabase/counting_http_client.h"
#include "supabase/supabase_client.h"
#include "utils/application_owned.h"

namespace kv {

QCoro::Task<Result<void>> initSupabase()
{
    using namespace kv::supabase;
    const Deployment &d = deployment();

    SupabaseOptions options;
    options.url = QUrl(d.backendUrl);
    options.anonKey = d.anonKey;
    options.sessionStore = &FileSessionStorage::instance();
    options.http = std::make_shared<CountingHttpClient>(std::make_shared<PlainHttpClient>(),
                                                        CountingHttpClient::kDefaultTimeoutMs, &requestCounter());
    options.autoRefresh = true;

    // Lives as long as the application.
    auto *client = ownedByApplication(new SupabaseClient(std::move(options)));
    setSupabaseClient(client);
    // A wake from sleep or a network that came back: reconnect at once instead of at the next heartbeat.
    auto *linkWatch = new LinkWatch(QDBusConnection::systemBus(), true, client);
    QObject::connect(linkWatch, &LinkWatch::linkChanged, client, &SupabaseClient::reconnectNow);
    Result<void> initialized = co_await client->initialize();
    co_return initialized;
}

} // namespace kv
