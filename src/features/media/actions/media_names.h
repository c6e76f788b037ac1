#pragma once

#include "features/media/models/media_window_payload.h"

#include <QString>

namespace kv::media_names {

// A name fit for one file: \ / : * ? " < > | become "_", then the shared sanitising of base names
// (control characters, "..", over-long names). The result may be empty.
QString safeName(const QString &text);

// The file name an item is saved under: its sanitised name with its own extension, else the URL path's,
// else one from the MIME type (.png, .gif, .webp, else .mp4 for a video and .jpg otherwise); an extension
// longer than 5 characters is replaced the same way. Without a usable name: "media_" + nowMs + extension.
QString outName(const MediaWindowItem &item, qint64 nowMs);

// `folder`/`name`, or when that exists "stem (1).ext", "stem (2).ext", …; never an existing file.
QString freePathIn(const QString &folder, const QString &name);

} // namespace kv::media_names
