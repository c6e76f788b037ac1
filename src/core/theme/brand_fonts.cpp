#include "brand_fonts.h"

#include "utils/log.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QPointer>
#include <QSet>

namespace kv {

QStringList fontDirectories()
{
    QStringList dirs;
    const QString env = qEnvironmentVariable("KESTROVANE_FONT_DIR");
    if (!env.isEmpty())
        dirs << env;
    const QString appDir = QCoreApplication::applicationDirPath();
    dirs << appDir + QStringLiteral("/fonts");
    return dirs;
}

QStringList loadBrandFonts(const QStringList &dirs)
{
    QStringList families;
    QSet<QString> seenFiles;
    for (const QString &dir : dirs) {
        if (dir.isEmpty() || !QFileInfo(dir).isDir())
            continue;
        QDirIterator it(dir, {QStringLiteral("*.ttf"), QStringLiteral("*.otf")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString canonical = QFileInfo(path).canonicalFilePath();
            if (seenFiles.contains(canonical))
                continue;
            seenFiles.insert(canonical);
            const int id = QFontDatabase::addApplicationFont(path);
            if (id < 0) {
                logLine(u"[theme] ", QStringLiteral("font not loaded: ") + QFileInfo(path).fileName());
                continue;
            }
            for (const QString &f : QFontDatabase::applicationFontFamilies(id)) {
                if (!families.contains(f))
                    families << f;
            }
        }
    }
    return families;
}

bool fontFamilyAvailable(const QString &family)
{
    static QHash<QString, bool> known;
    static QPointer<QGuiApplication> watched;
    if (!qGuiApp)
        return QFontDatabase::hasFamily(family);
    if (watched != qGuiApp) {
        // A new application object: a new font database, watched from now on.
        known.clear();
        watched = qGuiApp;
        QObject::connect(qGuiApp, &QGuiApplication::fontDatabaseChanged, qGuiApp, [] { known.clear(); });
    }
    const auto it = known.constFind(family);
    if (it != known.cend())
        return *it;
    const bool has = QFontDatabase::hasFamily(family);
    known.insert(family, has);
    return has;
}

} // namespace kv
