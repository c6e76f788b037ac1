#include "services/sound/asset_directory.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace kv {

namespace {

QString &overrideDir()
{
    static QString dir;
    return dir;
}

} // namespace

QString assetDirectory()
{
    if (!overrideDir().isEmpty())
        return overrideDir();
    QStringList candidates;
    if (QCoreApplication::instance()) {
        const QString appDir = QCoreApplication::applicationDirPath();
        // The release folder holds the executable beside its assets; the program is never spread over a
        // shared bin/ and share/ (the updater replaces its whole folder).
        candidates << appDir + QStringLiteral("/assets") << appDir + QStringLiteral("/../assets");
    }
#ifdef KESTROVANE_SOURCE_ASSET_DIR
    candidates << QStringLiteral(KESTROVANE_SOURCE_ASSET_DIR);
#endif
    for (const QString &c : std::as_const(candidates)) {
        const QFileInfo info(c);
        if (info.isDir())
            return QDir::cleanPath(info.absoluteFilePath());
    }
    return {};
}

void setAssetDirectory(const QString &dir)
{
    overrideDir() = dir;
}

QString assetPath(const QString &relative)
{
    const QString dir = assetDirectory();
    if (dir.isEmpty())
        return {};
    return dir + QLatin1Char('/') + relative;
}

} // namespace kv
