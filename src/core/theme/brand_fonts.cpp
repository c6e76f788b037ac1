#include "brand_fonts.h"

#include "utils/log.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFileInfo>
#include <QFontDatabase>
#include <QSet>

namespace kv {

QStringList fontDirectories()
{
    QStringList dirs;
    const QString env = qEnvironmentVariable("KESTROVANE_FONT_DIR");
    if (!env.isEmpty())
        dirs << env;
    const QString appDir = QCoreApplication::applicationDirPath();
    dirs << appDir + QStringLiteral("/fonts") << appDir + QStringLiteral("/../share/kestrovane/fonts");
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

} // namespace kv
