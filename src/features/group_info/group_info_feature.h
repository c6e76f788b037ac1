#pragma once

#include "feature/feature_descriptor.h"

namespace kv {

// The group info page ("GroupInfoPage": the route and the wide layout's side pane).
FeatureDescriptor groupInfoFeature();

} // namespace kv
