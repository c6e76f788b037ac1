#pragma once

namespace kv {

// Registers the authentication feature's notifier providers for views ("authControllerProvider",
// "savedAccountsProvider", "loginFormProvider", "accountActionsProvider"). Called once at start-up,
// before the first view loads; calling it again changes nothing.
void registerAuthViewProviders();

} // namespace kv
