#include "features/updates/updates_feature.h"

namespace kv {

FeatureDescriptor updatesFeature()
{
    FeatureDescriptor d;
    d.name = QStringLiteral("updates");
    d.pages = {
        {QStringLiteral("WhatsNewPage"), QUrl(QStringLiteral("qrc:/Kestrovane/Updates/WhatsNewPage.qml")),
         QStringLiteral("Có gì mới")},
        // Not a route: the card the routed application lays over its pages, loaded after its first frame.
        {QStringLiteral("DesktopUpdateBanner"), QUrl(QStringLiteral("qrc:/Kestrovane/Updates/DesktopUpdateBanner.qml")),
         QStringLiteral("Cập nhật")},
    };
    return d;
}

} // namespace kv
