#pragma once

#include <QString>
#include <QStringView>

namespace kv {

// The lower-cased text after the name's last "."; "" when there is no dot or nothing follows it.
QString fileExtension(QStringView fileName);

// Whether an attachment is a video: its MIME type (may be empty) starts with "video/", in any case,
// or its extension is one of the video extensions (mp4, webm, mov, mkv, m4v, avi, 3gp, wmv, asf, flv,
// mpg, mpeg, ts, mts, m2ts, ogv).
bool isVideoFile(QStringView fileName, QStringView mimeType = {});

} // namespace kv
