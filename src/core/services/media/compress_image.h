#pragma once

#include <QByteArray>
#include <QString>

// QCoro brings <coroutine> in a form moc can read.
#include <QCoro/QCoroTask>

namespace kv {

// An image ready to upload: its bytes, MIME type and file name.
struct CompressedImage
{
    QByteArray bytes;
    QString mime;
    QString fileName;
};

// What the worker re-encodes: the longer side is brought down to maxSide, then JPEG at `quality`.
struct CompressJob
{
    QByteArray bytes;
    int maxSide = 1920;
    int quality = 85;
};

// The worker's part: decodes (any format Qt reads), applies the stored orientation, shrinks so the
// longer side is at most maxSide and encodes as JPEG. Empty when the bytes do not decode.
QByteArray encodeJpg(const CompressJob &job);

// The name with its extension replaced by ".jpg": cut at the last "." unless that dot is the first
// character, then append ".jpg" (".bashrc" → ".bashrc.jpg", "a.b.png" → "a.b.jpg").
QString withJpgExtension(const QString &fileName);

// Re-encodes a chat image as JPEG in a worker before upload. GIFs (by MIME type or ".gif" name) are
// left as they are, and so is every image whose JPEG would not be smaller or that does not decode.
// Never fails: the input comes back unchanged instead.
QCoro::Task<CompressedImage> compressChatImage(QByteArray bytes, QString fileName, QString mimeType);

} // namespace kv
