#include "features/media/media_feature.h"

namespace kv {

FeatureDescriptor mediaFeature()
{
    FeatureDescriptor d;
    d.name = QStringLiteral("media");
    return d;
}

} // namespace kv
