/*
 * Checks the fields of a new account, sends them to the API service and reports the outcome
 * through signals. submit drops calls while a request runs; run holds the busy flag from just
 * before the request until its answer. A refusal ends in errorText, a success in created().
 */
#include "features/admin/members/create_account_form.h"

#include "providers/profiles_providers.h"
#include "services/uploads/api_service.h"

#include <QPointer>

namespace kv {

CreateAccountForm::CreateAccountForm(QObject *parent) : QObject(parent) {}

void CreateAccountForm::setError(const QString &text)
{
    if (text == m_errorText)
        return;
    m_errorText = text;
    Q_EMIT errorTextChanged();
}

void CreateAccountForm::submit(const QString &displayName, const QString &email, const QString &password,
                               const QString &role)
{
    if (!m_busy)
        run(displayName, email, password, role);
}

// The strings are taken by value because the coroutine reads them after submit's references may be
// gone.
QCoro::Task<> CreateAccountForm::run(QString displayName, QString email, QString password, QString role)
{
    const QString name = displayName.trimmed();
    const QString mail = email.trimmed();
    if (name.isEmpty() || mail.isEmpty() || password.isEmpty()) {
        setError(QStringLiteral("Vui lòng điền đầy đủ thông tin"));
        co_return;
    }
    m_busy = true;
    Q_EMIT busyChanged();
    setError(QString());
    // The form can be destroyed while the request is out, so no member is touched after the wait
    // until this pointer is checked.
    QPointer<CreateAccountForm> self(this);
    // Any role text other than "admin" creates a plain member.
    const QString chosenRole = role == u"admin" ? QStringLiteral("admin") : QStringLiteral("member");
    const Result<QString> answer = co_await ApiService::instance()->createUser(name, mail, password, chosenRole);
    if (!self)
        co_return;
    m_busy = false;
    Q_EMIT busyChanged();
    if (!answer.ok()) {
        QString message = answer.error().message;
        const QString prefix = QStringLiteral("Exception: ");
        // "Exception: Email in use" is shown as "Email in use".
        if (const qsizetype at = message.indexOf(prefix); at >= 0)
            message.remove(at, prefix.size());
        setError(message);
        co_return;
    }
    if (m_container)
        m_container->invalidate(allProfilesProvider);
    Q_EMIT created();
}

} // namespace kv
