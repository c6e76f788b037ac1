#pragma once

#include <QByteArray>
#include <QString>

namespace kv {

// Files that hold tokens or other secrets: readable and writable by the user only.

// Creates the directory (and its parents) if needed and restricts it to the user (0700).
bool ensurePrivateDirectory(const QString &path);

// Writes `data` to `path` (created or truncated) with mode 0600 and flushes it to disk.
bool writePrivateFile(const QString &path, const QByteArray &data, QString *error);

// Writes `data` to `tmpPath` with mode 0600, flushes it to disk, then renames it over `path` and
// flushes the directory, so that `path` holds either the old or the new content, never a part, and
// the new one survives a crash once this returns true.
bool writePrivateFileAtomically(const QString &path, const QString &tmpPath, const QByteArray &data, QString *error);

} // namespace kv
