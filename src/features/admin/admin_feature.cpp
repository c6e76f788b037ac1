/*
 * Builds a new descriptor on each call, naming the feature "admin" and listing two pages, each
 * with its name, QML resource and Vietnamese text.
 */
#include "features/admin/admin_feature.h"

namespace kv {

FeatureDescriptor adminFeature()
{
    FeatureDescriptor d;
    d.name = QStringLiteral("admin");
    d.pages.append({QStringLiteral("MembersPage"), QUrl(QStringLiteral("qrc:/Kestrovane/Admin/MembersPage.qml")),
                    QStringLiteral("Quản lý thành viên")});
    d.pages.append({QStringLiteral("AdminPage"), QUrl(QStringLiteral("qrc:/Kestrovane/Admin/AdminPage.qml")),
                    QStringLiteral("Quản trị nhân sự")});
    return d;
}

} // namespace kv
