#pragma once

#include "utils/result.h"

#include <QCoro/QCoroTask>

namespace kv {

// Sets up the process-wide backend client once during start-up: PKCE sign-in with automatic token
// refresh, the session kept by FileSessionStorage, and every request through a CountingHttpClient
// with a 15 s time-out counted in requestCounter(), and a LinkWatch that reconnects it after a wake from
// sleep or a network change. Afterwards supabase::supabaseClient() returns it.
QCoro::Task<Result<void>> initSupabase();

} // namespace kv
