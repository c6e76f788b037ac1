#include "utils/app_identity.h"

#include <QCoreApplication>
#include <QSettings>

namespace kv {

void applyApplicationIdentity()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Kestrovane"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("kestrovane.com"));
    QCoreApplication::setApplicationName(QStringLiteral("kestrovane"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KESTROVANE_VERSION));
    // Preferences live in an INI file under the config directory.
    QSettings::setDefaultFormat(QSettings::IniFormat);
}

} // namespace kv
