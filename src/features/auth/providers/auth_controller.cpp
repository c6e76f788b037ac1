#include "features/auth/providers/auth_controller.h"

#include "services/push/push_service.h"
#include "features/auth/providers/saved_accounts_notifier.h"
#include "providers/profiles_providers.h"
#include "services/accounts/saved_accounts_service.h"
#include "services/backend/file_session_storage.h"
#include "services/uploads/api_service.h"
#include "supabase/supabase_client.h"
#include "utils/clock.h"
#include "utils/log.h"

#include <QJsonObject>
#include <QPointer>

namespace kv {

using supabase::AuthEvent;
using supabase::PostgrestQuery;
using supabase::PostgrestResponse;
using supabase::Session;

namespace {

constexpr QStringView kLogPrefix = u"[auth] ";

// The texts answered to the screens (built outside the coroutines: GCC 12 and string literals there).
QString msgNetwork() { return QStringLiteral("Không thể kết nối máy chủ. Thử lại."); }
QString msgUnknownUsername() { return QStringLiteral("Tên đăng nhập hoặc mật khẩu không đúng"); }
QString msgLocked() { return QStringLiteral("Tài khoản đã bị khoá. Liên hệ quản trị viên để được mở lại."); }
QString msgSessionExpired() { return QStringLiteral("Phiên đăng nhập đã hết hạn"); }
QString msgDeleteFailed() { return QStringLiteral("Không thể xoá tài khoản. Vui lòng thử lại."); }
QString msgUsernamePattern()
{
    return QStringLiteral("Tên đăng nhập 3–30 ký tự, chỉ gồm chữ, số và dấu . _ - (không dấu cách, không ký tự đặc biệt)");
}
QString msgUsernameTaken() { return QStringLiteral("Tên đăng nhập này đã có người dùng"); }
QString msgUsernameSaveFailed() { return QStringLiteral("Không thể lưu tên đăng nhập. Thử lại."); }
QString msgAvatarFailed() { return QStringLiteral("Không thể cập nhật ảnh đại diện. Thử lại."); }

// What a refused password sign-in tells the user.
QString signInFailureText(const Error &e)
{
    if (e.kind != Error::Kind::Backend)
        return msgNetwork();
    const QString message = e.message.isEmpty() ? e.code : e.message;
    if (message.isEmpty())
        return msgNetwork();
    if (message.toLower().contains(QLatin1String("banned")))
        return msgLocked();
    if (message == QLatin1String("Invalid login credentials"))
        return QStringLiteral("Tên đăng nhập/email hoặc mật khẩu không đúng");
    if (message == QLatin1String("Email not confirmed"))
        return QStringLiteral("Email chưa được xác nhận");
    return message;
}

QString setUsernameFailureText(const Error &e)
{
    if (e.kind != Error::Kind::Backend)
        return msgUsernameSaveFailed();
    if (e.code == QLatin1String("23505"))
        return msgUsernameTaken();
    if (e.code == QLatin1String("23514"))
        return msgUsernamePattern();
    return e.message.isEmpty() ? msgUsernameSaveFailed() : e.message;
}

PostgrestQuery emailForUsernameQuery(const supabase::SupabaseClient &c, const QString &username)
{
    QJsonObject params;
    params.insert(QStringLiteral("p_username"), username);
    return c.rpc(QStringLiteral("email_for_username"), params);
}

PostgrestQuery ownProfileQuery(const supabase::SupabaseClient &c, const QString &userId)
{
    PostgrestQuery q = c.from(QStringLiteral("profiles"));
    q.select().eq(QStringLiteral("id"), userId).single();
    return q;
}

PostgrestQuery updateOwnProfileQuery(const supabase::SupabaseClient &c, const QString &userId, const QString &column,
                                     const QJsonValue &value)
{
    QJsonObject values;
    values.insert(column, value);
    PostgrestQuery q = c.from(QStringLiteral("profiles"));
    q.update(values).eq(QStringLiteral("id"), userId);
    return q;
}

SavedAccountChanges nameAndAvatarChanges(const Profile &profile)
{
    SavedAccountChanges changes;
    changes.displayName = profile.displayName();
    if (profile.avatarUrl())
        changes.avatarUrl = profile.avatarUrl();
    else
        changes.clearAvatarUrl = true;
    return changes;
}

SavedAccountChanges avatarChanges(const std::optional<QString> &url)
{
    SavedAccountChanges changes;
    if (url)
        changes.avatarUrl = url;
    else
        changes.clearAvatarUrl = true;
    return changes;
}

SavedAccountChanges identifierChange(const QString &identifier)
{
    SavedAccountChanges changes;
    changes.identifier = identifier;
    return changes;
}

} // namespace

// Counts a running sign-in for `signingIn`, also when the sign-in ends early.
class SignInGuard
{
public:
    explicit SignInGuard(AuthController *c) : m_c(c)
    {
        if (++m_c->m_signInsRunning == 1)
            Q_EMIT m_c->signingInChanged();
    }
    ~SignInGuard()
    {
        if (m_c && --m_c->m_signInsRunning == 0)
            Q_EMIT m_c->signingInChanged();
    }
    SignInGuard(const SignInGuard &) = delete;
    SignInGuard &operator=(const SignInGuard &) = delete;

private:
    QPointer<AuthController> m_c;
};

const QRegularExpression &AuthController::usernamePattern()
{
    static const QRegularExpression pattern(QStringLiteral("^[\\p{L}0-9._-]{3,30}$"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

AuthController::AuthController(Ref ref, QObject *parent) : CurrentUserSource(parent), m_ref(std::move(ref))
{
    connect(this, &AuthController::stateChanged, this, &CurrentUserSource::currentUserChanged);
    supabase::SupabaseClient *client = supabase::supabaseClient();
    if (!client)
        return; // no backend: signed out
    QPointer<supabase::AuthClient> auth(client->auth());
    connect(auth, &supabase::AuthClient::authStateChanged, this, [this, auth](AuthEvent event) {
        onAuthEvent(event, auth ? auth->currentSession() : std::nullopt);
    });
    const std::optional<Session> session = auth->currentSession();
    const bool restoreFailed = !session && sessionRestoreFailed();
    m_state = AuthState(session, std::nullopt, session.has_value() || restoreFailed);
    if (session)
        loadProfile(session->userId());
    else if (restoreFailed)
        relogin();
}

AuthController::~AuthController() = default;

void AuthController::setState(AuthState state)
{
    m_state = std::move(state);
    Q_EMIT stateChanged();
}

void AuthController::setErrorText(const QString &text)
{
    if (text == m_errorText)
        return;
    m_errorText = text;
    Q_EMIT errorTextChanged();
}

void AuthController::onAuthEvent(AuthEvent event, const std::optional<Session> &session)
{
    if (session) {
        if (event == AuthEvent::TokenRefreshed && m_state.session()) {
            // Only the tokens changed: keep the profile and the loading flag.
            setState(m_state.copyWith(session));
            return;
        }
        setState(m_state.copyWith(session, std::nullopt, true));
        loadProfile(session->userId());
        return;
    }
    if (event == AuthEvent::SignedOut)
        setState(AuthState::signedOut());
}

QCoro::Task<> AuthController::loadProfile(QString userId)
{
    QPointer self(this);
    const supabase::SupabaseClient *client = supabase::supabaseClient();
    if (!client) {
        setState(m_state.copyWith(std::nullopt, std::nullopt, false));
        co_return;
    }
    const PostgrestQuery query = ownProfileQuery(*client, userId);
    const Result<PostgrestResponse> answer = co_await query.execute();
    // A sign-out or another user's sign-in meanwhile: this profile belongs to nobody any more.
    if (!self || self->m_state.userId() != userId)
        co_return;
    const Result<Profile> profile = answer.ok() ? Profile::fromJson(answer.value().data.toObject())
                                                : Result<Profile>(answer.error());
    if (!profile.ok()) {
        logLine(kLogPrefix, QString::fromUtf8("tải hồ sơ thất bại: ") + profile.error().toString());
        self->setState(self->m_state.copyWith(std::nullopt, std::nullopt, false));
        co_return;
    }
    self->setState(self->m_state.copyWith(std::nullopt, profile.value(), false));

    const std::optional<std::pair<QString, QString>> pending = std::exchange(self->m_pending, std::nullopt);
    if (!pending) {
        const SavedAccountChanges changes = nameAndAvatarChanges(profile.value());
        co_await SavedAccountsService::updateIfSaved(userId, changes);
        co_return;
    }
    const SavedAccount account(userId, pending->first, pending->second, profile.value().displayName(),
                               profile.value().avatarUrl(), clock().now());
    co_await SavedAccountsService::save(account);
    if (self)
        refreshSavedAccounts(self->m_ref.container());
}

QCoro::Task<std::optional<QString>> AuthController::signIn(QString identifier, QString password, bool remember)
{
    QPointer self(this);
    const SignInGuard running(this);
    const quint64 attempt = ++m_signInAttempts;
    const QString trimmed = identifier.trimmed();
    QString email = trimmed;
    if (!trimmed.contains(QLatin1Char('@'))) {
        const supabase::SupabaseClient *client = supabase::supabaseClient();
        if (!client)
            co_return msgNetwork();
        const PostgrestQuery query = emailForUsernameQuery(*client, trimmed);
        const Result<PostgrestResponse> answer = co_await query.execute();
        if (!self || !answer.ok())
            co_return msgNetwork();
        const QJsonValue data = answer.value().data;
        email = data.isString() ? data.toString().trimmed() : QString();
        if (email.isEmpty())
            co_return msgUnknownUsername();
    }

    supabase::SupabaseClient *client = supabase::supabaseClient();
    if (!client)
        co_return msgNetwork();
    if (remember)
        m_pending = std::make_pair(trimmed, password);
    else
        m_pending.reset();
    m_pendingAttempt = attempt;
    // The sign-in's own event loads the profile (and takes the pending pair) before this resumes.
    const Result<Session> signedIn = co_await client->auth()->signInWithPassword(email, password);
    if (signedIn.ok())
        co_return std::nullopt;
    if (self && self->m_pendingAttempt == attempt)
        self->m_pending.reset();
    co_return signInFailureText(signedIn.error());
}

QCoro::Task<> AuthController::relogin()
{
    QPointer self(this);
    const QList<SavedAccount> accounts = co_await SavedAccountsService::list();
    if (!self)
        co_return;
    const auto withPassword = std::find_if(accounts.begin(), accounts.end(),
                                           [](const SavedAccount &a) { return a.hasPassword(); });
    if (withPassword == accounts.end()) {
        self->setState(AuthState::signedOut());
        co_return;
    }
    if (!supabase::supabaseClient()) {
        logLine(kLogPrefix, QString::fromUtf8("tự đăng nhập lại thất bại: máy chủ chưa được khởi tạo"));
        self->setState(AuthState::signedOut());
        co_return;
    }
    const SavedAccount account = *withPassword;
    const std::optional<QString> message = co_await self->signIn(account.identifier(), *account.password(), false);
    if (self && message)
        self->setState(AuthState::signedOut());
}

QCoro::Task<> AuthController::signOut()
{
    QPointer self(this);
    if (m_state.session()) {
        const QString userId = m_state.userId();
        co_await PushService::unregisterToken(userId);
        if (!self)
            co_return;
    }
    if (supabase::SupabaseClient *client = supabase::supabaseClient()) {
        // The client drops the local session first, whatever the server answers.
        const Result<void> remote = co_await client->auth()->signOut();
        if (!remote.ok())
            logLine(kLogPrefix, QString::fromUtf8("đăng xuất trên máy chủ thất bại: ") + remote.error().toString());
    }
    if (!self)
        co_return;
    self->m_pending.reset();
    self->setState(AuthState::signedOut());
}

QCoro::Task<std::optional<QString>> AuthController::deleteAccount()
{
    QPointer self(this);
    if (!m_state.session())
        co_return msgSessionExpired();
    const QString userId = m_state.userId();
    co_await PushService::unregisterToken(userId);
    if (!self)
        co_return msgDeleteFailed();
    const Result<void> deleted = co_await ApiService::instance()->deleteAccount();
    if (!self)
        co_return msgDeleteFailed();
    if (!deleted.ok())
        co_return msgDeleteFailed();
    co_await SavedAccountsService::remove(userId);
    if (!self)
        co_return std::nullopt;
    refreshSavedAccounts(self->m_ref.container());
    if (supabase::SupabaseClient *client = supabase::supabaseClient())
        co_await client->auth()->signOut();
    if (!self)
        co_return std::nullopt;
    self->m_pending.reset();
    self->setState(AuthState::signedOut());
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> AuthController::setUsername(QString username)
{
    QPointer self(this);
    if (!m_state.session())
        co_return msgSessionExpired();
    const QString userId = m_state.userId();
    const QString name = username.trimmed();
    if (!usernamePattern().match(name).hasMatch())
        co_return msgUsernamePattern();
    const supabase::SupabaseClient *client = supabase::supabaseClient();
    if (!client)
        co_return msgUsernameSaveFailed();
    const PostgrestQuery query = updateOwnProfileQuery(*client, userId, QString::fromUtf8("username"), name);
    const Result<PostgrestResponse> updated = co_await query.execute();
    if (!updated.ok())
        co_return setUsernameFailureText(updated.error());
    if (!self)
        co_return std::nullopt;
    if (self->m_state.profile() && self->m_state.userId() == userId) {
        ProfileChanges changes;
        changes.username = name;
        self->setState(self->m_state.copyWith(std::nullopt, self->m_state.profile()->copyWith(changes)));
    }

    const QList<SavedAccount> accounts = co_await SavedAccountsService::list();
    if (!self)
        co_return std::nullopt;
    const auto saved = std::find_if(accounts.begin(), accounts.end(),
                                    [&userId](const SavedAccount &a) { return a.userId() == userId; });
    if (saved != accounts.end() && !saved->identifier().contains(QLatin1Char('@'))) {
        co_await SavedAccountsService::updateIfSaved(userId, identifierChange(name));
        if (!self)
            co_return std::nullopt;
        refreshSavedAccounts(self->m_ref.container());
    }
    self->invalidateProfileLists(false);
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> AuthController::setAvatarUrl(std::optional<QString> url)
{
    QPointer self(this);
    if (!m_state.session())
        co_return msgSessionExpired();
    const QString userId = m_state.userId();
    const supabase::SupabaseClient *client = supabase::supabaseClient();
    if (!client)
        co_return msgAvatarFailed();
    const QJsonValue value = url ? QJsonValue(*url) : QJsonValue(QJsonValue::Null);
    const PostgrestQuery query = updateOwnProfileQuery(*client, userId, QString::fromUtf8("avatar_url"), value);
    const Result<PostgrestResponse> updated = co_await query.execute();
    if (!updated.ok())
        co_return msgAvatarFailed();
    if (!self)
        co_return std::nullopt;
    if (self->m_state.profile() && self->m_state.userId() == userId) {
        ProfileChanges changes;
        changes.avatarUrl = url;
        changes.clearAvatarUrl = !url.has_value();
        self->setState(self->m_state.copyWith(std::nullopt, self->m_state.profile()->copyWith(changes)));
    }
    // The saved account follows; a secret store that cannot be written is logged by the service.
    co_await SavedAccountsService::updateIfSaved(userId, avatarChanges(url));
    if (!self)
        co_return std::nullopt;
    refreshSavedAccounts(self->m_ref.container());
    self->invalidateProfileLists(true);
    co_return std::nullopt;
}

bool AuthController::submitSignIn(const QString &identifier, const QString &password, bool remember)
{
    if (isSigningIn())
        return false;
    setErrorText(QString());
    runSubmittedSignIn(identifier, password, remember);
    return true;
}

QCoro::Task<> AuthController::runSubmittedSignIn(QString identifier, QString password, bool remember)
{
    QPointer self(this);
    const std::optional<QString> message = co_await signIn(identifier, password, remember);
    if (!self)
        co_return;
    const QString text = message.value_or(QString());
    self->setErrorText(text);
    Q_EMIT self->signInFinished(text);
}

void AuthController::invalidateProfileLists(bool groupMembersToo)
{
    ProviderContainer *container = m_ref.container();
    if (!container)
        return;
    container->invalidate(allProfilesProvider);
    if (groupMembersToo)
        invalidateAllGroupMembers(*container);
}

const Provider<AuthController> authControllerProvider{
    QStringLiteral("authControllerProvider"), [](Ref &ref) { return std::make_shared<AuthController>(ref); },
    ProviderLifetime::KeepAlive};

void useAuthAsCurrentUser()
{
    setCurrentUserSource([](Ref &ref) -> std::shared_ptr<CurrentUserSource> { return ref.watch(authControllerProvider); });
}

} // namespace kv
