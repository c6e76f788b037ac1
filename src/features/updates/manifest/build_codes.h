#pragma once

#include "features/updates/manifest/app_update_info.h"

#include <QString>

#include <optional>

namespace kv {

// Comparable build codes of versions: "a.b.c.d" → a·10⁸ + b·10⁶ + c·10⁴ + d.

// The four-part code of a version text: none with fewer than four parts, and none when a part or the
// result does not fit in 64 bits; a part that is not a number counts 0; parts after the fourth are
// ignored.
std::optional<qint64> fourPartCode(const QString &version);

// The code of a manifest entry: the four-part code of `versionFull` when it has one, else `versionCode`.
qint64 codeOf(const AppUpdateInfo &entry);

// The installed build: the build number when it reads as an integer above 0, else the four-part code
// of the version text, else 0.
qint64 buildOf(const QString &version, const QString &buildNumber);

// The running program's version text and build number, and its build code.
QString installedVersion();
QString installedBuildNumber();
qint64 installedBuild();
// Tests stand in another installed version (an empty version restores the program's own).
void setInstalledVersionForTesting(const QString &version, const QString &buildNumber);

} // namespace kv
