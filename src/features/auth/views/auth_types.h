#pragma once

#include "features/auth/providers/account_actions.h"
#include "features/auth/providers/auth_controller.h"
#include "features/auth/providers/login_form.h"
#include "features/auth/providers/saved_accounts_notifier.h"

#include <QtQml/qqml.h>

namespace kv {

// The sign-in feature's provider objects as view types: views get them from the watches, never create them.

struct AuthControllerForeign
{
    Q_GADGET
    QML_FOREIGN(kv::AuthController)
    QML_NAMED_ELEMENT(AuthController)
    QML_UNCREATABLE("Provided by its provider")
};

struct LoginFormForeign
{
    Q_GADGET
    QML_FOREIGN(kv::LoginForm)
    QML_NAMED_ELEMENT(LoginForm)
    QML_UNCREATABLE("Provided by its provider")
};

struct SavedAccountsNotifierForeign
{
    Q_GADGET
    QML_FOREIGN(kv::SavedAccountsNotifier)
    QML_NAMED_ELEMENT(SavedAccountsNotifier)
    QML_UNCREATABLE("Provided by its provider")
};

struct AccountActionsForeign
{
    Q_GADGET
    QML_FOREIGN(kv::AccountActions)
    QML_NAMED_ELEMENT(AccountActions)
    QML_UNCREATABLE("Provided by its provider")
};

} // namespace kv
