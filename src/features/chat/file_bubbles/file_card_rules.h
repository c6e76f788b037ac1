#pragma once

#include "models/file_metadata.h"
#include "utils/result.h"

#include <QString>

#include <optional>

namespace kv {

class FileDownloadService;

namespace file_cards {

// The one base name a file from message metadata is saved or looked up under: the last path component
// ("docs/2024/report.pdf" gives "report.pdf"), sanitised like the download cache's names; "", "." and
// ".." become "file".
QString plainName(const QString &fileName);

// The folder a zipped folder is extracted into: its plain name without the last extension.
QString folderName(const QString &fileName);

// `folder` joined with the plain name when nothing lies there, else the first free "base (n).ext"
// (n = 1, 2, …), the extension being the name's last one with its dot. Always a path inside `folder`.
QString uniqueDest(const QString &folder, const QString &fileName);

// The card's detail line: "Thư mục · 12 tệp · 3.5 MB" for a zipped folder with a file count, else the
// size alone.
QString detailText(const FileMetadata &file);

// A copy saved earlier: the remembered path or the cached copy, else a file of the plain name in
// `downloadsDir` whose size equals the attachment's.
std::optional<QString> findSavedCopy(FileDownloadService &files, const FileMetadata &file, const QString &downloadsDir);

// Copies `source` to `dest` through a temporary file beside it, renamed over `dest` when complete: a
// failed copy leaves nothing under `dest`.
Result<void> copyFile(const QString &source, const QString &dest);

} // namespace file_cards
} // namespace kv
