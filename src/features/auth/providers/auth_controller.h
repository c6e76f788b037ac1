#pragma once

#include "features/auth/providers/auth_state.h"
#include "providers/current_user.h"
#include "state/provider.h"
#include "supabase/session.h"

#include <QObject>
#include <QRegularExpression>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>
#include <utility>

namespace kv {

// Holds who is signed in (AuthState) and does everything that changes it: sign-in by user name or
// e-mail address, the automatic re-login with a saved account when the session file was unusable,
// loading the profile after every sign-in, remembering accounts, sign-out, deleting the own account,
// and changing the own user name and avatar.
//
// Operations that screens call answer a Vietnamese message, or none on success; none of them throws.
// Views bind to the properties; stateChanged() is emitted after every change of the state.
class AuthController : public kv::CurrentUserSource
{
    Q_OBJECT
    Q_PROPERTY(bool loading READ isLoading NOTIFY stateChanged)
    Q_PROPERTY(bool hasSession READ hasSession NOTIFY stateChanged)
    Q_PROPERTY(QString userId READ userId NOTIFY stateChanged)
    Q_PROPERTY(bool hasProfile READ hasProfile NOTIFY stateChanged)
    Q_PROPERTY(kv::Profile profile READ profileOrDefault NOTIFY stateChanged)
    Q_PROPERTY(bool signingIn READ isSigningIn NOTIFY signingInChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)

public:
    // 3 to 30 characters, each a letter of any script, an ASCII digit, ".", "_" or "-".
    static const QRegularExpression &usernamePattern();

    // Builds on the process-wide backend client (supabase::supabaseClient()); `ref` is the provider's
    // handle, through which other providers are invalidated.
    explicit AuthController(Ref ref, QObject *parent = nullptr);
    ~AuthController() override;

    const AuthState &state() const { return m_state; }
    QString currentUserId() const override { return m_state.userId(); }
    std::optional<Profile> currentProfile() const override { return m_state.profile(); }
    bool isLoading() const { return m_state.isLoading(); }
    bool hasSession() const { return m_state.session().has_value(); }
    QString userId() const { return m_state.userId(); }
    bool hasProfile() const { return m_state.profile().has_value(); }
    Profile profileOrDefault() const { return m_state.profile().value_or(Profile()); }
    bool isSigningIn() const { return m_signInsRunning > 0; }
    const QString &errorText() const { return m_errorText; }

    // The identifier is trimmed; without "@" it is a user name turned into an e-mail address by the
    // backend. The password is sent as typed. With `remember`, the account is saved (identifier as
    // typed, trimmed) once the profile has loaded.
    QCoro::Task<std::optional<QString>> signIn(QString identifier, QString password, bool remember = false);
    // Unregisters this device's push token, signs out of the backend and settles on the signed-out
    // state. The local session is cleared even when the backend cannot be reached; that failure is
    // only logged.
    QCoro::Task<> signOut();
    QCoro::Task<std::optional<QString>> deleteAccount();
    QCoro::Task<std::optional<QString>> setUsername(QString username);
    // None removes the avatar.
    QCoro::Task<std::optional<QString>> setAvatarUrl(std::optional<QString> url);

    // For the login page: starts a sign-in unless one is already running (then nothing starts and the
    // answer is false). The outcome goes to errorText and signInFinished().
    Q_INVOKABLE bool submitSignIn(const QString &identifier, const QString &password, bool remember);
    Q_INVOKABLE void requestSignOut() { signOut(); }
    Q_INVOKABLE void clearError() { setErrorText(QString()); }

Q_SIGNALS:
    void stateChanged();
    void signingInChanged();
    void errorTextChanged();
    // After submitSignIn: the message, or "" on success.
    void signInFinished(const QString &message);

private:
    void onAuthEvent(supabase::AuthEvent event, const std::optional<supabase::Session> &session);
    void setState(AuthState state);
    void setErrorText(const QString &text);
    QCoro::Task<> loadProfile(QString userId);
    QCoro::Task<> relogin();
    QCoro::Task<> runSubmittedSignIn(QString identifier, QString password, bool remember);
    void invalidateProfileLists(bool groupMembersToo);
    friend class SignInGuard;

    Ref m_ref;
    AuthState m_state;
    // Identifier and password of a sign-in with `remember`, until the profile that follows has loaded.
    std::optional<std::pair<QString, QString>> m_pending;
    quint64 m_pendingAttempt = 0; // the sign-in that set m_pending
    quint64 m_signInAttempts = 0;
    int m_signInsRunning = 0;
    QString m_errorText;
};

// The program's one authentication controller; never disposed.
extern const Provider<AuthController> authControllerProvider;

// Makes the authentication controller the source of the current user (currentUserIdProvider,
// currentProfileProvider). Called once at start-up, and by tests that sign in.
void useAuthAsCurrentUser();

} // namespace kv
