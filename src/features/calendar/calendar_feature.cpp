#include "features/calendar/calendar_feature.h"

namespace kv {

FeatureDescriptor calendarFeature()
{
    FeatureDescriptor d;
    d.name = QStringLiteral("calendar");
    return d;
}

} // namespace kv
