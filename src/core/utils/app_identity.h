#pragma once

namespace kv {

// Organisation and application names that decide where settings, the session file and caches live.
// The main program and the tests call it before touching QSettings or QStandardPaths.
void applyApplicationIdentity();

} // namespace kv
