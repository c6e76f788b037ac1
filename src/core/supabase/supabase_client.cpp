#include "supabase/supabase_client.h"

#include <QPointer>

#include <utility>

namespace kv::supabase {

namespace {
QPointer<SupabaseClient> g_client;
} // namespace

SupabaseClient *supabaseClient()
{
    return g_client.data();
}

void setSupabaseClient(SupabaseClient *client)
{
    g_client = client;
}

QUrl SupabaseClient::realtimeUrl(const QUrl &projectUrl)
{
    QUrl url = projectUrl.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment);
    url.setScheme(url.scheme() == QLatin1String("https") ? QStringLiteral("wss") : QStringLiteral("ws"));
    QString path = url.path();
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    url.setPath(path + QStringLiteral("/realtime/v1"));
    return url;
}

SupabaseClient::SupabaseClient(SupabaseOptions options, QObject *parent)
    : QObject(parent), m_url(options.url), m_anonKey(options.anonKey)
{
    m_context = std::make_shared<ServiceContext>();
    m_context->baseUrl = options.url;
    m_context->anonKey = options.anonKey;
    m_context->http = options.http ? options.http : std::make_shared<PlainHttpClient>();
    m_auth = new AuthClient(m_context, options.sessionStore, options.autoRefresh, this);
    QPointer<AuthClient> auth(m_auth);
    m_context->accessToken = [auth] { return auth ? auth->accessToken() : QString(); };

    m_realtime = new RealtimeClient(realtimeUrl(options.url), options.anonKey, this);
    connect(m_auth, &AuthClient::authStateChanged, this, &SupabaseClient::onAuthEvent);
    connect(m_realtime, &RealtimeClient::linkLost, this, [this] {
        m_linkSuspect = true;
        m_context->http->dropConnections();
    });
    // Requests sent while the link was dead opened connections that stay dead after it returns: the
    // catch-up that follows the reconnect must not go out over them.
    connect(m_realtime, &RealtimeClient::connected, this, [this] {
        if (std::exchange(m_linkSuspect, false))
            m_context->http->dropConnections();
    });
}

void SupabaseClient::reconnectNow()
{
    m_context->http->dropConnections();
    m_realtime->reconnectNow();
}

SupabaseClient::~SupabaseClient()
{
    if (g_client == this)
        g_client = nullptr;
    // The auth client's refresh may outlive us in the HTTP layer; the token getter must not.
    m_context->accessToken = {};
}

QCoro::Task<Result<void>> SupabaseClient::initialize()
{
    return m_auth->initialize();
}

PostgrestQuery SupabaseClient::from(const QString &table) const
{
    return PostgrestQuery(m_context, table);
}

PostgrestQuery SupabaseClient::rpc(const QString &name, const QJsonObject &params) const
{
    return PostgrestQuery::rpc(m_context, name, params);
}

RealtimeChannel *SupabaseClient::channel(const QString &name, const ChannelOptions &options)
{
    return m_realtime->channel(name, options);
}

void SupabaseClient::removeChannel(RealtimeChannel *channel)
{
    m_realtime->removeChannel(channel);
}

QList<RealtimeChannel *> SupabaseClient::getChannels() const
{
    return m_realtime->channels();
}

void SupabaseClient::onAuthEvent(AuthEvent event)
{
    // Realtime joins carry the user's token; hand it over whenever it changes.
    const QString token = event == AuthEvent::SignedOut ? QString() : m_auth->accessToken();
    const QString effective = token.isEmpty() ? m_anonKey : token;
    if (effective == m_realtimeToken)
        return;
    m_realtimeToken = effective;
    m_realtime->setAuth(effective);
}

} // namespace kv::supabase
