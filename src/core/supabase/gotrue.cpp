#include "supabase/gotrue.h"

#include "supabase/pkce.h"
#include "supabase/session_store.h"
#include "utils/log.h"

#include <QJsonDocument>
#include <QPointer>

#include <algorithm>

namespace kv::supabase {

namespace {
constexpr qint64 kMaxRetryDelayMs = 60000;
// A named view: GCC 12 cannot take array literals inside coroutine bodies.
constexpr QStringView kLogPrefix = u"[auth] ";

qint64 nowSecs()
{
    return clock().nowMs() / 1000;
}

Error sessionMissing()
{
    return Error{Error::Kind::Other, QStringLiteral("session_missing"), QStringLiteral("Chưa đăng nhập"), {}, {}, 0};
}

QByteArray scopeText(SignOutScope scope)
{
    switch (scope) {
    case SignOutScope::Local: return "local";
    case SignOutScope::Others: return "others";
    case SignOutScope::Global: break;
    }
    return "global";
}
} // namespace

AuthClient::AuthClient(std::shared_ptr<const ServiceContext> context, SessionStore *store, bool autoRefresh,
                       QObject *parent)
    : QObject(parent), m_context(std::move(context)), m_store(store), m_autoRefresh(autoRefresh)
{
    qRegisterMetaType<kv::supabase::AuthEvent>();
}

AuthClient::~AuthClient()
{
    m_refreshTimer.stop();
    if (m_refreshing)
        m_refreshing->set(Error::cancelled());
}

bool AuthClient::isTransient(const Error &e)
{
    switch (e.kind) {
    case Error::Kind::Timeout:
    case Error::Kind::Network:
    case Error::Kind::Parse:
        return true;
    case Error::Kind::Http:
    case Error::Kind::Backend:
        return e.httpStatus == 0 || e.httpStatus >= 500 || e.httpStatus == 429;
    default:
        return false;
    }
}

QCoro::Task<Result<HttpResponse>> AuthClient::send(QByteArray method, QByteArray path, QJsonObject body,
                                                   QString bearer)
{
    HttpRequest r = m_context->request(method, m_context->endpoint("/auth/v1" + path));
    r.setHeader("Authorization", "Bearer " + (bearer.isEmpty() ? m_context->anonKey : bearer).toUtf8());
    r.setHeader("X-Supabase-Api-Version", "2024-01-01");
    r.setHeader("Accept", "application/json");
    if (method != "GET") {
        r.setHeader("Content-Type", "application/json;charset=UTF-8");
        r.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    }
    // Keep the client alive for the request even if the AuthClient goes away meanwhile.
    std::shared_ptr<HttpClient> http = m_context->http;
    auto answer = co_await http->send(std::move(r));
    co_return answer;
}

QCoro::Task<Result<Session>> AuthClient::tokenRequest(QByteArray grantType, QJsonObject body)
{
    const Result<HttpResponse> sent = co_await send(QByteArray("POST"), QByteArray("/token?grant_type=") + grantType, body, QString());
    if (!sent.ok())
        co_return sent.error();
    if (!sent.value().isSuccess())
        co_return errorFromResponse(sent.value());
    const Result<QJsonValue> json = parseJsonBody(sent.value().body);
    const Session session = json.ok() ? Session::fromJson(json.value().toObject(), nowSecs()) : Session();
    if (!session.isValid()) {
        co_return Error{Error::Kind::Parse, {}, QString::fromUtf8("invalid session in token response"), {}, {},
                        sent.value().status};
    }
    co_return session;
}

void AuthClient::applySession(const Session &session, AuthEvent event)
{
    m_session = session;
    m_refreshFailures = 0;
    scheduleRefresh();
    if (m_store)
        m_store->persistSession(session.toText());
    Q_EMIT authStateChanged(event);
}

void AuthClient::clearSessionLocally()
{
    m_refreshTimer.stop();
    m_session.reset();
    if (m_store)
        m_store->removePersistedSession();
    Q_EMIT authStateChanged(AuthEvent::SignedOut);
}

void AuthClient::scheduleRefresh()
{
    m_refreshTimer.stop();
    if (!m_autoRefresh || !m_session || m_session->expiresAt <= 0)
        return;
    const qint64 dueMs = (m_session->expiresAt - kRefreshMarginSecs) * 1000 - clock().nowMs();
    QPointer self(this);
    m_refreshTimer.start(std::max<qint64>(0, dueMs), [self] {
        if (self)
            self->autoRefresh();
    });
}

QCoro::Task<> AuthClient::autoRefresh()
{
    QPointer self(this);
    const Result<Session> r = co_await refreshSession();
    if (!self || r.ok() || !self->m_session)
        co_return;
    // Transient failure (a refused token has already signed the user out): try again later.
    const int failures = ++self->m_refreshFailures;
    const qint64 delay = std::min<qint64>(kMaxRetryDelayMs, 1000LL << std::min(failures, 6));
    logLine(kLogPrefix, QString::fromUtf8("làm mới phiên thất bại, thử lại sau %1 ms: %2").arg(delay).arg(r.error().toString()));
    self->m_refreshTimer.start(delay, [self] {
        if (self)
            self->autoRefresh();
    });
}

QCoro::Task<Result<void>> AuthClient::initialize()
{
    QString text;
    if (m_store) {
        m_store->initialize();
        if (m_store->hasAccessToken())
            text = m_store->accessToken();
    }
    const std::optional<Session> restored = text.isEmpty() ? std::nullopt : Session::fromText(text);
    if (!restored) {
        Q_EMIT authStateChanged(AuthEvent::InitialSession);
        co_return Result<void>();
    }
    applySession(*restored, AuthEvent::InitialSession);
    const bool nearExpiry = restored->expiresAt > 0 && restored->expiresAt - kRefreshMarginSecs <= nowSecs();
    if (m_autoRefresh && nearExpiry) {
        m_refreshTimer.stop();
        autoRefresh(); // in the background, not awaited
    }
    co_return Result<void>();
}

QCoro::Task<Result<Session>> AuthClient::signInWithPassword(const QString &email, const QString &password)
{
    QPointer self(this);
    QJsonObject body{{QString::fromUtf8("email"), email}, {QString::fromUtf8("password"), password}};
    const Result<Session> r = co_await tokenRequest(QByteArray("password"), body);
    if (!self)
        co_return Error::cancelled();
    if (r.ok())
        applySession(r.value(), AuthEvent::SignedIn);
    co_return r;
}

QCoro::Task<Result<Session>> AuthClient::refreshSession()
{
    if (m_refreshing) {
        const PendingResult<Result<Session>> shared = *m_refreshing;
        Result<Session> refreshed = co_await shared.wait();
        co_return refreshed;
    }
    if (!m_session)
        co_return sessionMissing();

    QPointer self(this);
    PendingResult<Result<Session>> pending;
    m_refreshing = pending;
    const QString usedToken = m_session->refreshToken;
    QJsonObject body;
    body.insert(QString::fromUtf8("refresh_token"), usedToken);
    Result<Session> r = co_await tokenRequest(QByteArray("refresh_token"), body);
    if (!self) {
        pending.set(Error::cancelled());
        co_return Error::cancelled();
    }
    m_refreshing.reset();
    const bool sameSession = m_session && m_session->refreshToken == usedToken;
    if (!sameSession) {
        // Signed out or signed in again meanwhile: this answer belongs to a session that is gone.
        r = Error::cancelled();
    } else if (r.ok()) {
        applySession(r.value(), AuthEvent::TokenRefreshed);
    } else if (!isTransient(r.error())) {
        logLine(kLogPrefix, QString::fromUtf8("phiên không còn hợp lệ, đăng xuất: ") + r.error().toString());
        clearSessionLocally();
    }
    pending.set(r);
    co_return r;
}

QCoro::Task<Result<void>> AuthClient::signOut(SignOutScope scope)
{
    const QString token = accessToken();
    QPointer self(this);
    if (m_session)
        clearSessionLocally();
    // A listener may have dropped this client on SignedOut; the server call then goes with it.
    if (token.isEmpty() || !self)
        co_return Result<void>();
    const Result<HttpResponse> sent = co_await send(QByteArray("POST"), QByteArray("/logout?scope=") + scopeText(scope), {}, token);
    if (!sent.ok())
        co_return sent.error();
    const int status = sent.value().status;
    // An already invalid or unknown session is as good as signed out.
    if (sent.value().isSuccess() || status == 401 || status == 403 || status == 404)
        co_return Result<void>();
    co_return errorFromResponse(sent.value());
}

QCoro::Task<Result<QJsonObject>> AuthClient::getUser()
{
    const QString token = accessToken();
    if (token.isEmpty())
        co_return sessionMissing();
    const Result<HttpResponse> sent = co_await send(QByteArray("GET"), QByteArray("/user"), {}, token);
    if (!sent.ok())
        co_return sent.error();
    if (!sent.value().isSuccess())
        co_return errorFromResponse(sent.value());
    const Result<QJsonValue> json = parseJsonBody(sent.value().body);
    if (!json.ok() || !json.value().isObject())
        co_return Error{Error::Kind::Parse, {}, QString::fromUtf8("invalid user in response"), {}, {}, sent.value().status};
    co_return json.value().toObject();
}

QCoro::Task<Result<QJsonObject>> AuthClient::updateUser(const QJsonObject &attributes)
{
    const QString token = accessToken();
    if (token.isEmpty())
        co_return sessionMissing();
    QPointer self(this);
    const Result<HttpResponse> sent = co_await send(QByteArray("PUT"), QByteArray("/user"), attributes, token);
    if (!self)
        co_return Error::cancelled();
    if (!sent.ok())
        co_return sent.error();
    if (!sent.value().isSuccess())
        co_return errorFromResponse(sent.value());
    const Result<QJsonValue> json = parseJsonBody(sent.value().body);
    if (!json.ok() || !json.value().isObject())
        co_return Error{Error::Kind::Parse, {}, QString::fromUtf8("invalid user in response"), {}, {}, sent.value().status};
    const QJsonObject user = json.value().toObject();
    if (m_session && m_session->accessToken == token) {
        Session updated = *m_session;
        updated.user = user;
        applySession(updated, AuthEvent::UserUpdated);
    }
    co_return user;
}

QString AuthClient::startCodeFlow()
{
    m_codeVerifier = generateCodeVerifier();
    return codeChallenge(m_codeVerifier);
}

QCoro::Task<Result<Session>> AuthClient::exchangeCodeForSession(const QString &authCode)
{
    if (m_codeVerifier.isEmpty())
        co_return Error{Error::Kind::Other, QString::fromUtf8("pkce_verifier_missing"),
                        QString::fromUtf8("PKCE code verifier not found"), {}, {}, 0};
    QPointer self(this);
    const QString verifier = std::exchange(m_codeVerifier, QString());
    QJsonObject body{{QString::fromUtf8("auth_code"), authCode}, {QString::fromUtf8("code_verifier"), verifier}};
    const Result<Session> r = co_await tokenRequest(QByteArray("pkce"), body);
    if (!self)
        co_return Error::cancelled();
    if (r.ok())
        applySession(r.value(), AuthEvent::SignedIn);
    co_return r;
}

} // namespace kv::supabase
