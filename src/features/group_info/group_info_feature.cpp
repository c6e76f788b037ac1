/*
 * Describes the group info page to the app as one entry with its name, QML address and title.
 */
#include "features/group_info/group_info_feature.h"

namespace kv {

FeatureDescriptor groupInfoFeature()
{
    FeatureDescriptor d;
    d.name = QStringLiteral("group_info");
    d.pages.append(FeaturePage{QStringLiteral("GroupInfoPage"),
                               QUrl(QStringLiteral("qrc:/Kestrovane/GroupInfo/GroupInfoPage.qml")),
                               QStringLiteral("Thông tin nhóm")});
    return d;
}

} // namespace kv
