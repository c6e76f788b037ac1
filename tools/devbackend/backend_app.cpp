#include "backend_app.h"
#include "channel_posts_seed.h"
#include "task_seed.h"
#include "calendar_seed.h"
#include "duty_seed.h"
#include "leave_seed.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTextStream>
#include <QWebSocket>

namespace kv::devbackend {

namespace {
HttpReply keyError(bool missing)
{
    return missing ? HttpReply::json(401, QJsonObject{{QStringLiteral("message"), QStringLiteral("No API key found in request")},
                                                      {QStringLiteral("hint"), QStringLiteral("No `apikey` request header or url param was found.")}})
                   : HttpReply::json(401, QJsonObject{{QStringLiteral("message"), QStringLiteral("Invalid API key")},
                                                      {QStringLiteral("hint"), QStringLiteral("Double check your Supabase `anon` or `service_role` API key.")}});
}

HttpReply postgrestTokenError(const JwtCheck &check)
{
    const bool expired = check.failure == JwtFailure::Expired;
    const QString message = expired ? QStringLiteral("JWT expired")
                            : check.failure == JwtFailure::NotYetValid ? QStringLiteral("JWT not yet valid")
                                                                       : QStringLiteral("JWSError (JWSInvalidSignature)");
    HttpReply r = HttpReply::json(401, PgError::make(401, expired ? QStringLiteral("PGRST303") : QStringLiteral("PGRST301"), message)
                                           .toJson());
    r.setHeader(QByteArrayLiteral("WWW-Authenticate"),
                "Bearer error=\"invalid_token\", error_description=\"" + message.toLatin1() + '"');
    return r;
}

HttpReply storageTokenError(const JwtCheck &check)
{
    return HttpReply::json(400, QJsonObject{{QStringLiteral("statusCode"), QStringLiteral("403")},
                                            {QStringLiteral("error"), QStringLiteral("Unauthorized")},
                                            {QStringLiteral("message"), check.failure == JwtFailure::Expired
                                                                            ? QStringLiteral("\"exp\" claim timestamp check failed")
                                                                            : check.failure == JwtFailure::NotYetValid
                                                                                ? QStringLiteral("\"nbf\" claim timestamp check failed")
                                                                                : QStringLiteral("invalid signature")}});
}
} // namespace

BackendApp::BackendApp(BackendSettings settings, QObject *parent)
    : QObject(parent)
    , m_settings(std::move(settings))
    , m_auth(m_store, m_settings.jwtSecret)
    , m_rest(m_store, m_auth, m_procedures)
    , m_storage(m_store)
    , m_rtcTokens(m_settings.jwtSecret, m_settings.callAppId)
    , m_calls(m_store, m_rtcTokens)
    , m_api(m_store, m_auth)
    , m_erp(m_auth)
    , m_objectStore(m_settings.objectStore)
    , m_realtime(m_store, m_auth, m_settings.anonKey)
    , m_rtcRelay(m_rtcTokens)
{
    installTriggers(m_store);
}

bool BackendApp::reset(QString *error)
{
    return reset(error, !m_settings.testHooks);
}

bool BackendApp::reset(QString *error, bool channelPosts)
{
    if (channelPosts && m_seedWithPosts.isEmpty()) {
        m_seedWithPosts = m_settings.seed.value(QStringLiteral("tables")).toObject();
        addChannelPosts(m_seedWithPosts, QDateTime::currentDateTimeUtc());
    }
    QJsonObject tables = channelPosts ? m_seedWithPosts : m_settings.seed.value(QStringLiteral("tables")).toObject();
    addTaskSeed(tables, QDateTime::currentDateTimeUtc());
    addCalendarSeed(tables, QDateTime::currentDateTimeUtc());
    addLeaveSeed(tables, QDateTime::currentDateTimeUtc());
    addDutySeed(tables, QDateTime::currentDateTimeUtc());
    if (!m_store.load(m_settings.schema, tables, error))
        return false;
    m_auth.loadUsers(m_settings.seed.value(QStringLiteral("auth_users")).toArray());
    m_storage.load(m_settings.seed.value(QStringLiteral("storage")).toObject());
    m_objectStore.load(m_settings.seed.value(QStringLiteral("object_store")).toObject());
    m_erp.reset();
    m_functions.reset();
    m_rtcTokens.resetTtl();
    return true;
}

quint16 BackendApp::listen(quint16 port)
{
    m_server = std::make_unique<HttpServer>([this](const HttpRequest &head) { return admit(head); },
                                            [this](const HttpRequest &r) { return handle(r); });
    connect(m_server.get(), &HttpServer::newWebSocketConnection, this,
            [this](QWebSocket *socket) {
                // The call service's signalling is a service of its own: its callers show their media token.
                if (RtcRelay::owns(socket->requestUrl()))
                    m_rtcRelay.accept(std::unique_ptr<QWebSocket>(socket));
                else
                    m_realtime.accept(std::unique_ptr<QWebSocket>(socket));
            });
    const quint16 bound = m_server->listen(QHostAddress::LocalHost, port);
    if (bound)
        m_auth.setIssuer(QStringLiteral("http://127.0.0.1:%1/auth/v1").arg(bound));
    return bound;
}

std::variant<BackendApp::Route, HttpReply> BackendApp::route(const HttpRequest &request) const
{
    using Service = Route::Service;
    const QString &path = request.path;
    if (path == QLatin1String("/health"))
        return Route{Service::Health, {}, {}};
    if (StorageHandler::isPublicRead(request))
        return Route{Service::PublicStorage, path.mid(int(qstrlen("/storage/v1/"))), {}};
    // The web API and the object store are services of their own: they take no project key. The API knows
    // its callers by their access token, the store by the signature of each upload.
    const QString apiPrefix = m_settings.apiPath + QStringLiteral("/api/");
    if (path.startsWith(apiPrefix))
        return Route{Service::Api, path.mid(apiPrefix.size()), {}};
    if (m_objectStore.owns(request))
        return Route{Service::ObjectStore, {}, {}};
    // The ERP stand-in is an outside service too: it knows its callers by their access token.
    const QByteArray erpPrefix = m_settings.erpPath.toUtf8() + "/api/v1/";
    if (!m_settings.erpPath.isEmpty() && request.rawPath.startsWith(erpPrefix))
        return Route{Service::Erp, QString::fromLatin1(request.rawPath.mid(erpPrefix.size())), {}};

    // Every other path needs the project's key, in the header or the query.
    QByteArray key = request.header("apikey");
    if (key.isEmpty())
        key = request.queryValue(QStringLiteral("apikey")).toUtf8();
    if (key.isEmpty())
        return keyError(true);
    if (key != m_settings.anonKey)
        return keyError(false);

    if (path.startsWith(QLatin1String("/__test/"))) {
        if (!m_settings.testHooks)
            return HttpReply::json(404, QJsonObject{{QStringLiteral("message"), QStringLiteral("no Route matched with those values")}});
        return Route{Service::TestHook, path.mid(8), {}};
    }
    if (path.startsWith(QLatin1String("/auth/v1/")))
        return Route{Service::Auth, path.mid(9), {}};

    // The caller: the bearer token, else the key itself (the anon role).
    QByteArray token = request.header("authorization");
    if (token.size() > 7 && token.left(7).compare("bearer ", Qt::CaseInsensitive) == 0)
        token = token.mid(7).trimmed();
    else
        token = key;
    const JwtCheck check = m_auth.checkToken(token);
    const bool rest = path.startsWith(QLatin1String("/rest/v1/"));
    const bool storage = path.startsWith(QLatin1String("/storage/v1/"));
    const bool functions = path.startsWith(QLatin1String("/functions/v1/"));
    if (!check.claims) {
        if (rest)
            return postgrestTokenError(check);
        if (storage)
            return storageTokenError(check);
        return HttpReply::json(401, QJsonObject{{QStringLiteral("code"), 401}, {QStringLiteral("message"), QStringLiteral("Invalid JWT")}});
    }
    const AuthContext caller = GoTrueHandler::contextFrom(*check.claims);
    if (rest)
        return Route{Service::Rest, path.mid(9), caller};
    if (storage)
        return Route{Service::Storage, path.mid(12), caller};
    if (functions)
        return Route{Service::Functions, path.mid(14), caller};
    return HttpReply::json(404, QJsonObject{{QStringLiteral("message"), QStringLiteral("no Route matched with those values")}});
}

Admission BackendApp::admit(const HttpRequest &head) const
{
    // JSON bodies of a few megabytes at most; uploads go to the object store.
    constexpr qint64 kBodyLimit = 8 * 1024 * 1024;
    Admission admission;
    admission.maxBody = kBodyLimit;
    admission.tooLarge = HttpReply::json(413, QJsonObject{{QStringLiteral("message"), QStringLiteral("Request size limit exceeded")}});
    const auto routed = route(head);
    if (const HttpReply *refusal = std::get_if<HttpReply>(&routed)) {
        admission.refusal = *refusal;
        return admission;
    }
    const Route &r = std::get<Route>(routed);
    if (r.service == Route::Service::ObjectStore)
        return m_objectStore.admit(head);
    if (r.service == Route::Service::Api)
        admission.refusal = m_api.refusal(head, r.subPath);
    return admission;
}

HttpReply BackendApp::handle(const HttpRequest &request)
{
    using Service = Route::Service;
    const auto routed = route(request);
    if (const HttpReply *refusal = std::get_if<HttpReply>(&routed))
        return *refusal;
    const Route &r = std::get<Route>(routed);
    switch (r.service) {
    case Service::Health:
        return HttpReply::json(200, QJsonObject{{QStringLiteral("status"), QStringLiteral("ok")}});
    case Service::PublicStorage:
        return m_storage.handle(request, AuthContext{}, r.subPath);
    case Service::Api:
        return m_api.handle(request, r.subPath);
    case Service::ObjectStore:
        return m_objectStore.handle(request);
    case Service::Erp:
        return m_erp.handle(request, r.subPath.toLatin1());
    case Service::TestHook:
        return testHook(request, r.subPath);
    case Service::Auth:
        return m_auth.handle(request, r.subPath);
    case Service::Rest:
        return m_rest.handle(request, r.caller, r.subPath);
    case Service::Storage:
        return m_storage.handle(request, r.caller, r.subPath);
    case Service::Functions:
        // The functions that hand out secrets ask the auth service for the user, as a hosted function does:
        // a token whose session was signed out no longer passes there.
        if ((r.subPath == QLatin1String("provision-agent-tunnel") || r.subPath == QLatin1String("agora-token"))
            && r.caller.isUser() && !m_auth.bearerUser(request))
            return HttpReply::json(401, QJsonObject{{QStringLiteral("error"), QStringLiteral("unauthorized")},
                                                    {QStringLiteral("message"), QStringLiteral("Phiên đăng nhập đã kết thúc")}});
        if (CallFunctions::owns(r.subPath))
            return m_calls.handle(request, r.caller, r.subPath);
        return m_functions.handle(request, r.caller, r.subPath);
    }
    return HttpReply::json(404, QJsonObject{{QStringLiteral("message"), QStringLiteral("no Route matched with those values")}});
}

HttpReply BackendApp::testHook(const HttpRequest &request, const QString &hook)
{
    if (request.method != QLatin1String("POST"))
        return HttpReply::json(405, QJsonObject{{QStringLiteral("message"), QStringLiteral("POST only")}});
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    if (hook == QLatin1String("reset")) {
        QString error;
        if (!reset(&error, body.value(QStringLiteral("channel_posts")).toBool()))
            return HttpReply::json(500, QJsonObject{{QStringLiteral("message"), error}});
        return HttpReply::empty(204);
    }
    if (hook == QLatin1String("realtime/drop")) {
        m_realtime.dropAll();
        return HttpReply::empty(204);
    }
    if (hook == QLatin1String("rtc/drop")) {
        m_rtcRelay.dropAll();
        return HttpReply::empty(204);
    }
    if (hook == QLatin1String("token-ttl")) {
        const int seconds = body.value(QStringLiteral("seconds")).toInt(3600);
        m_auth.setTokenTtl(seconds > 0 ? seconds : 3600);
        return HttpReply::empty(204);
    }
    if (hook == QLatin1String("rtc-token-ttl")) {
        // How long the media tokens issued from now on last; 0 issues tokens that are already expired.
        const QJsonValue seconds = body.value(QStringLiteral("seconds"));
        if (seconds.isDouble() && seconds.toDouble() >= 0)
            m_rtcTokens.setTtl(qint64(seconds.toDouble()));
        else
            m_rtcTokens.resetTtl();
        return HttpReply::empty(204);
    }
    if (hook == QLatin1String("auth-code")) {
        const QString code = m_auth.issueAuthCode(body.value(QStringLiteral("email")).toString(),
                                                  body.value(QStringLiteral("code_challenge")).toString(),
                                                  body.value(QStringLiteral("code_challenge_method")).toString());
        if (code.isEmpty())
            return HttpReply::json(404, QJsonObject{{QStringLiteral("message"), QStringLiteral("no such account")}});
        return HttpReply::json(200, QJsonObject{{QStringLiteral("auth_code"), code}});
    }
    return HttpReply::json(404, QJsonObject{{QStringLiteral("message"), QStringLiteral("unknown test hook")}});
}

} // namespace kv::devbackend
