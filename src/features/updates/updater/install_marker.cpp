/*
 * Tells whether a folder belongs wholly to the program, by comparing the names in its marker file
 * with what the folder holds.
 */
#include "features/updates/updater/install_marker.h"

#include <QDir>
#include <QFile>
#include <QSet>

namespace kv {

namespace {

constexpr qint64 kMarkerLimit = 64 * 1024;

} // namespace

InstallFolder checkInstallFolder(const QString &dir)
{
    QFile marker(QDir(dir).filePath(QLatin1String(kInstallMarkerName)));
    if (!marker.open(QIODevice::ReadOnly) || marker.size() > kMarkerLimit)
        return InstallFolder::NoMarker;
    const QStringList lines = QString::fromUtf8(marker.read(kMarkerLimit)).split(QLatin1Char('\n'));
    if (lines.isEmpty() || lines.first().trimmed() != QLatin1String("Kestrovane"))
        return InstallFolder::NoMarker;
    QSet<QString> named;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString name = lines.at(i).trimmed();
        if (!name.isEmpty())
            named.insert(name);
    }
    // Hidden entries are listed too, so the marker must name itself. A stray "notes.txt" makes the
    // folder Shared, while a name listed but absent from the folder does no harm.
    const QStringList entries =
        QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        if (!named.contains(entry))
            return InstallFolder::Shared;
    }
    return InstallFolder::Own;
}

} // namespace kv
