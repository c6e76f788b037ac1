#pragma once

#include "utils/async.h"
#include "supabase/service_context.h"
#include "supabase/session.h"
#include "utils/clock.h"

#include <QJsonObject>
#include <QObject>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace kv::supabase {

class SessionStore;

enum class SignOutScope { Global, Local, Others };

// GoTrue under "/auth/v1": password sign-in, refresh, sign-out, the current user, PKCE code
// exchange, and the signed-in session with its auth-state events. Every event that carries a
// session hands it to the session store; sign-out removes it there.
class AuthClient final : public QObject
{
    Q_OBJECT
public:
    // The access token is refreshed this long before it expires.
    static constexpr qint64 kRefreshMarginSecs = 60;

    AuthClient(std::shared_ptr<const ServiceContext> context, SessionStore *store, bool autoRefresh = true,
               QObject *parent = nullptr);
    ~AuthClient() override;

    // Asks the store for a kept session and restores it (InitialSession with or without one); an
    // expired or nearly expired session is then refreshed in the background.
    QCoro::Task<Result<void>> initialize();

    QCoro::Task<Result<Session>> signInWithPassword(const QString &email, const QString &password);
    // One refresh at a time: callers during a refresh share its result. A refresh token the server
    // refuses signs the user out locally.
    QCoro::Task<Result<Session>> refreshSession();
    // The local session is removed at once, whatever the server answers.
    QCoro::Task<Result<void>> signOut(SignOutScope scope = SignOutScope::Global);
    QCoro::Task<Result<QJsonObject>> getUser();
    QCoro::Task<Result<QJsonObject>> updateUser(const QJsonObject &attributes);

    // PKCE: keeps a fresh verifier and returns its challenge (method codeChallengeMethod()).
    QString startCodeFlow();
    // Trades an auth code for a session with the kept verifier.
    QCoro::Task<Result<Session>> exchangeCodeForSession(const QString &authCode);

    std::optional<Session> currentSession() const { return m_session; }
    QString accessToken() const { return m_session ? m_session->accessToken : QString(); }

Q_SIGNALS:
    void authStateChanged(kv::supabase::AuthEvent event);

private:
    QCoro::Task<Result<Session>> tokenRequest(QByteArray grantType, QJsonObject body);
    QCoro::Task<Result<HttpResponse>> send(QByteArray method, QByteArray path, QJsonObject body,
                                           QString bearer);
    void applySession(const Session &session, AuthEvent event);
    void clearSessionLocally();
    void scheduleRefresh();
    QCoro::Task<> autoRefresh();
    static bool isTransient(const Error &e);

    std::shared_ptr<const ServiceContext> m_context;
    SessionStore *m_store;
    bool m_autoRefresh;
    std::optional<Session> m_session;
    std::optional<PendingResult<Result<Session>>> m_refreshing;
    QString m_codeVerifier;
    Timer m_refreshTimer;
    int m_refreshFailures = 0;
};

} // namespace kv::supabase
