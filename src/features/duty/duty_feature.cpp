#include "features/duty/duty_feature.h"

#include "features/duty/actions/duty_feature_actions.h"

namespace kv {

FeatureDescriptor dutyFeature()
{
    FeatureDescriptor d;
    d.name = QStringLiteral("duty");
    d.install = [](ShellSources &) {
        static RoutedDutyRosterActions actions;
        setDutyRosterActions(&actions);
    };
    return d;
}

} // namespace kv
