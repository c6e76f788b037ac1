/*
 * Stores picture bytes as a new file and words the outcome for the user. save checks the content,
 * then the folder, then the free space, before it picks an unused name and writes; the first step
 * that fails decides the Failure, which report turns into text.
 */
#include "features/viewers/gallery/album.h"

#include "features/media/actions/media_names.h"
#include "services/media/pasted_image.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStorageInfo>

namespace kv::album {

namespace {

QString failureText(Failure f)
{
    switch (f) {
    case Failure::AccessDenied:
        return QStringLiteral("Permission to access the gallery is denied.");
    case Failure::NoSpace:
        return QStringLiteral("Not enough space for storage.");
    case Failure::Unsupported:
        return QStringLiteral("Unsupported file formats.");
    case Failure::Unexpected:
        break;
    }
    return QStringLiteral("An unexpected error has occurred.");
}

SaveOutcome failed(Failure f)
{
    SaveOutcome o;
    o.failure = f;
    return o;
}

} // namespace

QString defaultFolder()
{
    // The platform may name no Pictures location; the folder of that name in the home directory
    // then takes its place.
    QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (pictures.isEmpty())
        pictures = QDir::home().filePath(QStringLiteral("Pictures"));
    return QDir(pictures).filePath(QStringLiteral("Kestrovane"));
}

SaveOutcome save(const QString &folder, const QString &name, const QByteArray &bytes)
{
    // The bytes decide whether this is a picture, not the extension in `name`.
    if (bytes.isEmpty() || !identifyImageType(bytes))
        return failed(Failure::Unsupported);
    if (!QDir().mkpath(folder) || !QFileInfo(folder).isWritable())
        return failed(Failure::AccessDenied);
    const QStorageInfo storage(folder);
    // The comparison is made only when the volume's free space is known; otherwise the write
    // itself has to show whether there is room.
    if (storage.isValid() && storage.bytesAvailable() >= 0 && storage.bytesAvailable() < bytes.size())
        return failed(Failure::NoSpace);
    const QString path = media_names::freePathIn(folder, name);
    // QSaveFile writes to a temporary file and moves it to `path` on commit, so an interrupted
    // write leaves no partial picture under the final name.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return failed(file.error() == QFileDevice::PermissionsError ? Failure::AccessDenied : Failure::Unexpected);
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return failed(file.error() == QFileDevice::ResourceError ? Failure::NoSpace : Failure::Unexpected);
    }
    if (!file.commit())
        return failed(Failure::Unexpected);
    SaveOutcome o;
    o.ok = true;
    o.path = path;
    return o;
}

QString report(const SaveOutcome &outcome)
{
    return outcome.ok ? QStringLiteral("Đã lưu ảnh vào máy")
                      : QStringLiteral("Không lưu được ảnh: ") + failureText(outcome.failure);
}

} // namespace kv::album
