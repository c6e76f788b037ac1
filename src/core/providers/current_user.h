#pragma once

#include "models/profile.h"
#include "state/provider.h"

#include <QString>

#include <optional>

namespace kv {

// The signed-in user's id, or an empty string when nobody is signed in. Follows the authentication
// controller; only a change of user gives watchers a new value (a token refresh rebuilds nothing).
extern const Provider<QString> currentUserIdProvider;

// The signed-in user's profile, or none (signed out, or not loaded yet). Watchers get a new value only
// when the profile changes.
extern const Provider<std::optional<Profile>> currentProfileProvider;

} // namespace kv
