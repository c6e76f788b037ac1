#include "features/auth/providers/login_form.h"

#include "features/auth/providers/auth_controller.h"
#include "features/auth/providers/saved_accounts_notifier.h"
#include "services/accounts/saved_accounts_service.h"

#include <algorithm>

namespace kv {

QString LoginForm::blankFieldsMessage()
{
    return QStringLiteral("Vui lòng nhập tên đăng nhập và mật khẩu");
}

QString LoginForm::stalePasswordMessage()
{
    return QStringLiteral("Mật khẩu đã lưu không còn đúng — vui lòng nhập lại");
}

QString LoginForm::noSavedPasswordMessage()
{
    return QStringLiteral("Chưa lưu mật khẩu cho tài khoản này — nhập lại giúp mình nhé");
}

bool LoginForm::isWrongCredentials(const QString &message)
{
    return message == QStringLiteral("Tên đăng nhập/email hoặc mật khẩu không đúng")
        || message == QStringLiteral("Tên đăng nhập hoặc mật khẩu không đúng");
}

LoginForm::LoginForm(std::shared_ptr<AuthController> auth, std::shared_ptr<SavedAccountsNotifier> saved,
                     QObject *parent)
    : QObject(parent), m_auth(std::move(auth)), m_saved(saved.get()), m_savedHold(std::move(saved))
{
}

LoginForm::~LoginForm() = default;

void LoginForm::setIdentifier(const QString &text)
{
    if (text == m_identifier)
        return;
    m_identifier = text;
    Q_EMIT identifierChanged();
    clearPicked();
}

void LoginForm::setPassword(const QString &text)
{
    if (text == m_password)
        return;
    m_password = text;
    Q_EMIT passwordChanged();
    clearPicked();
}

void LoginForm::setPasswordVisible(bool visible)
{
    if (visible == m_passwordVisible)
        return;
    m_passwordVisible = visible;
    Q_EMIT passwordVisibleChanged();
}

void LoginForm::setRemember(bool remember)
{
    if (remember == m_remember)
        return;
    m_remember = remember;
    Q_EMIT rememberChanged();
}

void LoginForm::clearPicked()
{
    setPicked(QString());
}

void LoginForm::setPicked(const QString &userId)
{
    if (userId == m_pickedUserId)
        return;
    m_pickedUserId = userId;
    Q_EMIT pickedUserIdChanged();
}

void LoginForm::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
}

void LoginForm::setErrorText(const QString &text)
{
    if (text == m_errorText)
        return;
    m_errorText = text;
    Q_EMIT errorTextChanged();
}

bool LoginForm::submit()
{
    // Enter in the password field while a sign-in runs: the button is disabled, and so is this.
    if (m_busy || (m_auth && m_auth->isSigningIn()))
        return false;
    const QString identifier = m_identifier.trimmed();
    if (identifier.isEmpty() || m_password.isEmpty()) {
        setErrorText(blankFieldsMessage());
        return false;
    }
    signIn(identifier, m_password, m_remember, m_pickedUserId);
    return true;
}

QCoro::Task<> LoginForm::signIn(QString identifier, QString password, bool remember, QString picked)
{
    QPointer self(this);
    if (!m_auth)
        co_return;
    setErrorText(QString());
    setBusy(true);
    const std::shared_ptr<AuthController> auth = m_auth;
    const std::optional<QString> message = co_await auth->signIn(identifier, password, remember);

    if (message && !picked.isEmpty() && isWrongCredentials(*message)) {
        // The saved password no longer opens the account: drop it, keep the account in the list.
        const QPointer<SavedAccountsNotifier> saved = self ? self->m_saved : QPointer<SavedAccountsNotifier>();
        co_await SavedAccountsService::clearPassword(picked);
        if (saved) {
            QCoro::Task<> reload = saved->refresh();
            co_await std::move(reload);
        }
        if (!self)
            co_return;
        self->setPassword(QString());
        self->setBusy(false);
        self->setErrorText(stalePasswordMessage());
        co_return;
    }
    if (!self)
        co_return;
    self->setBusy(false);
    self->setErrorText(message.value_or(QString()));
}

void LoginForm::pickAccount(const QString &userId)
{
    if (!m_saved)
        return;
    const QList<SavedAccount> &accounts = m_saved->accounts();
    const auto it = std::find_if(accounts.begin(), accounts.end(),
                                 [&userId](const SavedAccount &a) { return a.userId() == userId; });
    if (it == accounts.end())
        return;
    const SavedAccount account = *it;
    // Filling the fields is itself a change of their values and clears the mark: mark afterwards.
    setIdentifier(account.identifier());
    setPassword(account.hasPassword() ? *account.password() : QString());
    setPicked(account.userId());
    setErrorText(account.hasPassword() ? QString() : noSavedPasswordMessage());
    setRemember(true);
}

void LoginForm::forgetAccount(const QString &userId)
{
    if (m_saved && !userId.isEmpty())
        m_saved->forget(userId);
}

const Provider<LoginForm> loginFormProvider{
    QStringLiteral("loginFormProvider"), [](Ref &ref) {
        return std::make_shared<LoginForm>(ref.read(authControllerProvider), ref.read(savedAccountsProvider));
    }};

} // namespace kv
