#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace kv {

// Names and paths that come from outside (message metadata, archive entries) pass through here before
// they touch the file system.

// One base name fit for a single path segment: "/", "\\", NUL and control characters become "_",
// a name longer than 255 bytes as the file system gets it (QFile::encodeName) is shortened (keeping
// its extension), and "", "." or ".."
// becomes `fallback`.
QString safeBaseName(QStringView name, const QString &fallback = QStringLiteral("file"));

// True when `path` lies strictly below `folder`, comparing cleaned absolute paths (no file-system
// access, so links are not resolved).
bool isPathInside(const QString &folder, const QString &path);

// `folder` joined with the sanitised `name`, or nullopt if the result would not lie below `folder`.
std::optional<QString> childPathInside(const QString &folder, QStringView name);

// A relative path with "/" (or "\\") separators, as found in an archive, resolved below `folder`:
// "." and empty segments are dropped, ".." removes the segment before it, every remaining segment is
// sanitised. Nullopt for an absolute path, one that climbs out of `folder`, or one with no segment left.
std::optional<QString> relativePathInside(const QString &folder, QStringView relative);

// Creates `path` (its parents as needed) as a directory of the current user with mode 0700, or
// checks that an existing one is a real directory (not a link) owned by the user and narrows it to
// 0700. For fixed names under a shared temporary directory, which another user could have taken.
bool ensureOwnedPrivateDirectory(const QString &path, QString *error);

} // namespace kv
