#pragma once

#include <QString>

namespace kv {

// Organisation and application names that decide where settings, the session file and caches live.
// The main program and the tests call it before touching QSettings or QStandardPaths.
void applyApplicationIdentity();

// This build's code, as the release was stamped (a positive whole number as text).
QString applicationBuildCode();

} // namespace kv
