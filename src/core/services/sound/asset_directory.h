#pragma once

#include <QString>

namespace kv {

// The folder holding the program's assets ("sounds/…", "logo/…"): the one set by setAssetDirectory,
// else the first existing of "assets" beside the program, "../assets", and the source tree's "assets" of
// a development build. Empty when none exists.
QString assetDirectory();
void setAssetDirectory(const QString &dir);

// The absolute path of an asset given relative to the asset folder ("sounds/mess.mp3"), or empty when
// the asset folder cannot be found.
QString assetPath(const QString &relative);

} // namespace kv
