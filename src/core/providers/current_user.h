#pragma once

#include "state/provider.h"

#include <QString>

namespace kv {

// The signed-in user's id, or an empty string when nobody is signed in. Providers that depend on
// the user watch it, so a change of user rebuilds them.
extern const Provider<QString> currentUserIdProvider;

} // namespace kv
