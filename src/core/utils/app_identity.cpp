#include "utils/app_identity.h"

#include <QCoreApplication>

namespace kv {

void applyApplicationIdentity()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Kestrovane"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("kestrovane.com"));
    QCoreApplication::setApplicationName(QStringLiteral("kestrovane"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KESTROVANE_VERSION));
}

} // namespace kv
