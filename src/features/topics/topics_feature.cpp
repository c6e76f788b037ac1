/*
 * Describes the topics feature as a name and a single page with its QML address and label.
 */
#include "features/topics/topics_feature.h"

namespace kv {

FeatureDescriptor topicsFeature()
{
    FeatureDescriptor d;
    d.name = QStringLiteral("topics");
    d.pages.append(FeaturePage{QStringLiteral("TopicDetailPage"),
                               QUrl(QStringLiteral("qrc:/Kestrovane/Topics/TopicDetailPage.qml")),
                               QStringLiteral("Chủ đề")});
    return d;
}

} // namespace kv
