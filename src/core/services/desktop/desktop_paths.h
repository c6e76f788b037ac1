#pragma once

#include <QString>

namespace kv {

// The user's home folder (the environment's HOME), or empty when it is unset or empty.
QString userHomeFolder();
// The user's cache folder: XDG_CACHE_HOME when set and not empty, else ".cache" in HOME; empty when
// neither is known.
QString userCacheFolder();

} // namespace kv
