#include "providers/current_user.h"

#include "supabase/supabase_client.h"

namespace kv {

namespace {
QString sessionUserId(supabase::SupabaseClient *client)
{
    const auto session = client->auth()->currentSession();
    return session ? session->userId() : QString();
}
} // namespace

// Follows the backend client's session. Only a change of user gives a new value: a token refresh
// leaves the watchers alone.
const Provider<QString> currentUserIdProvider{
    QStringLiteral("currentUserIdProvider"), [](Ref &ref) {
        auto *client = supabase::supabaseClient();
        if (!client)
            return std::make_shared<QString>();
        auto current = std::make_shared<QString>(sessionUserId(client));
        auto conn = std::make_shared<QMetaObject::Connection>(
            QObject::connect(client->auth(), &supabase::AuthClient::authStateChanged, client->auth(),
                             [ref, client, current]() mutable {
                                 const QString id = sessionUserId(client);
                                 if (id != *current) {
                                     *current = id;
                                     ref.setValue(std::make_shared<QString>(id));
                                 }
                             }));
        ref.onDispose([conn] { QObject::disconnect(*conn); });
        return current;
    }};

} // namespace kv
