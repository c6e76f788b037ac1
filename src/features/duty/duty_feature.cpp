#include "features/duty/duty_feature.h"

namespace kv {

FeatureDescriptor dutyFeature()
{
    FeatureDescriptor d;
    d.name = QStringLiteral("duty");
    return d;
}

} // namespace kv
