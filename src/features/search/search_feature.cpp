/*
 * Describes the search page to the application as a single entry: page name, QML address and
 * title.
 */
#include "features/search/search_feature.h"

namespace kv {

FeatureDescriptor searchFeature()
{
    FeatureDescriptor d;
    d.name = QStringLiteral("search");
    d.pages.append({QStringLiteral("SearchPage"), QUrl(QStringLiteral("qrc:/Kestrovane/Search/SearchPage.qml")),
                    QStringLiteral("Tìm kiếm")});
    return d;
}

} // namespace kv
