#pragma once

#include <QString>
#include <QStringView>

namespace kv {

// The MIME types under which attachments are uploaded, looked up by extension (the text after the
// name's last dot, without it) in any letter case: the pictures, videos, sounds, office documents,
// PDF, plain text, CSV and ZIP that every upload path knows. "application/octet-stream" for anything
// else. Features that know more types (chat's presentations and archives) look theirs up first.
QString mimeFromExtension(QStringView extension);

} // namespace kv
