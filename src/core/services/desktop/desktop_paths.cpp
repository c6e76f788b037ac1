/*
 * Reads the environment anew on each call and does not check that the folder exists, so callers
 * create what they need.
 */
#include "services/desktop/desktop_paths.h"

#include <QDir>

namespace kv {

QString userHomeFolder()
{
    return qEnvironmentVariable("HOME");
}

QString userCacheFolder()
{
    const QString xdg = qEnvironmentVariable("XDG_CACHE_HOME");
    if (!xdg.isEmpty())
        return xdg;
    const QString home = userHomeFolder();
    return home.isEmpty() ? QString() : QDir(home).filePath(QStringLiteral(".cache"));
}

} // namespace kv
