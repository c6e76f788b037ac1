#include "features/auth/providers/auth_view_providers.h"

#include "features/auth/providers/account_actions.h"
#include "features/auth/providers/auth_controller.h"
#include "features/auth/providers/login_form.h"
#include "features/auth/providers/saved_accounts_notifier.h"
#include "state/provider_scope.h"

namespace kv {

void registerAuthViewProviders()
{
    ViewProviders::add(authControllerProvider);
    ViewProviders::add(savedAccountsProvider);
    ViewProviders::add(loginFormProvider);
    ViewProviders::add(accountActionsProvider);
}

} // namespace kv
