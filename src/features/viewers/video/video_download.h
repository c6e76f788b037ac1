#pragma once

#include "utils/result.h"

#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

namespace kv::video_download {

// The name a downloaded video gets: the sanitised base name of `fileName`; "", "." and ".." become
// "media_" + nowMs + its extension (".mp4" when it has none).
QString targetName(const QString &fileName, qint64 nowMs);

// Downloads `url` into `folder` under a free name (an existing file stays; the new one becomes
// "clip (1).mp4"), through a ".part" file renamed once complete. Only the allowed web schemes are
// fetched; 30 s without data fails. Answers the path written.
QCoro::Task<Result<QString>> saveInto(QUrl url, QString fileName, QString folder, qint64 nowMs);

} // namespace kv::video_download
