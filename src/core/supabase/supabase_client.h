#pragma once

#include "supabase/functions.h"
#include "supabase/gotrue.h"
#include "supabase/http_client.h"
#include "supabase/postgrest.h"
#include "supabase/realtime/realtime_client.h"
#include "supabase/storage.h"

#include <QObject>
#include <QUrl>

#include <memory>

namespace kv::supabase {

class SessionStore;

struct SupabaseOptions
{
    QUrl url;        // the project's base URL
    QString anonKey; // the project's public key
    SessionStore *sessionStore = nullptr; // not owned
    std::shared_ptr<HttpClient> http;     // every REST, auth, storage and functions request; a plain client when null
    bool autoRefresh = true;
};

// The one client of the hosted project: PostgREST, GoTrue, Storage, Functions and Realtime, all
// sharing one HTTP client and the signed-in user's access token. A realtime socket found dead drops
// the HTTP client's pooled connections too: they ran over the same link.
class SupabaseClient final : public QObject
{
    Q_OBJECT
public:
    explicit SupabaseClient(SupabaseOptions options, QObject *parent = nullptr);
    ~SupabaseClient() override;

    // Restores the kept session (see AuthClient::initialize).
    QCoro::Task<Result<void>> initialize();

    AuthClient *auth() const { return m_auth; }
    PostgrestQuery from(const QString &table) const;
    PostgrestQuery rpc(const QString &name, const QJsonObject &params = {}) const;
    StorageClient storage() const { return StorageClient(m_context); }
    FunctionsClient functions() const { return FunctionsClient(m_context); }

    RealtimeClient *realtime() const { return m_realtime; }
    // Every open connection is treated as dead (after a wake from sleep, or when the network came back
    // or changed): the HTTP pool is dropped and the realtime socket reopened at once, its guarded
    // channels rebuilt.
    void reconnectNow();
    RealtimeChannel *channel(const QString &name, const ChannelOptions &options = {});
    void removeChannel(RealtimeChannel *channel);
    QList<RealtimeChannel *> getChannels() const;

    const QUrl &url() const { return m_url; }
    const QString &anonKey() const { return m_anonKey; }
    std::shared_ptr<HttpClient> httpClient() const { return m_context->http; }

    // ws(s)://host/realtime/v1 for a project at http(s)://host.
    static QUrl realtimeUrl(const QUrl &projectUrl);

private:
    void onAuthEvent(AuthEvent event);

    QUrl m_url;
    QString m_anonKey;
    std::shared_ptr<ServiceContext> m_context;
    AuthClient *m_auth = nullptr;
    RealtimeClient *m_realtime = nullptr;
    QString m_realtimeToken;
    // The link was found dead; connections opened while it was (by requests meanwhile) are suspect.
    bool m_linkSuspect = false;
};

// The process-wide client (set by start-up; not owned).
SupabaseClient *supabaseClient();
void setSupabaseClient(SupabaseClient *client);

} // namespace kv::supabase
