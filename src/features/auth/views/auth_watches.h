#pragma once

#include "features/auth/providers/account_actions.h"
#include "features/auth/providers/auth_controller.h"
#include "features/auth/providers/login_form.h"
#include "features/auth/providers/saved_accounts_notifier.h"
#include "views/provider_watch.h"

namespace kv {

// Typed handles of the sign-in feature's providers for views (see ProviderWatch).

class AuthControllerWatch : public kv::ProviderWatch
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kv::AuthController *value READ value NOTIFY valueChanged)
public:
    explicit AuthControllerWatch(QObject *parent = nullptr) : ProviderWatch(authControllerProvider, parent) {}
    AuthController *value() const { return valueAs<AuthController>(); }
};

class LoginFormWatch : public kv::ProviderWatch
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kv::LoginForm *value READ value NOTIFY valueChanged)
public:
    explicit LoginFormWatch(QObject *parent = nullptr) : ProviderWatch(loginFormProvider, parent) {}
    LoginForm *value() const { return valueAs<LoginForm>(); }
};

class SavedAccountsWatch : public kv::ProviderWatch
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kv::SavedAccountsNotifier *value READ value NOTIFY valueChanged)
public:
    explicit SavedAccountsWatch(QObject *parent = nullptr) : ProviderWatch(savedAccountsProvider, parent) {}
    SavedAccountsNotifier *value() const { return valueAs<SavedAccountsNotifier>(); }
};

class AccountActionsWatch : public kv::ProviderWatch
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kv::AccountActions *value READ value NOTIFY valueChanged)
public:
    explicit AccountActionsWatch(QObject *parent = nullptr) : ProviderWatch(accountActionsProvider, parent) {}
    AccountActions *value() const { return valueAs<AccountActions>(); }
};

} // namespace kv
