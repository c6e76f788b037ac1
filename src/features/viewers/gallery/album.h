#pragma once

#include "utils/result.h"

#include <QByteArray>
#include <QString>

namespace kv::album {

// Why a save to the album failed, as the gallery reports it.
enum class Failure { AccessDenied, NoSpace, Unsupported, Unexpected };

struct SaveOutcome
{
    bool ok = false;
    QString path;        // the file written
    Failure failure = Failure::Unexpected;
};

// The album "Kestrovane": that folder under the user's Pictures location.
QString defaultFolder();

// Writes `bytes` under `name` in `folder` (made on demand) without replacing anything: "image.png",
// then "image (1).png", … Only pictures of a known format are saved.
SaveOutcome save(const QString &folder, const QString &name, const QByteArray &bytes);

// "Đã lưu ảnh vào máy", or "Không lưu được ảnh: " and the failure's text.
QString report(const SaveOutcome &outcome);

} // namespace kv::album
