#pragma once

#include "feature/feature_descriptor.h"

namespace kv {

// The duty feature: roster data and writes, and the writes chat cards start.
FeatureDescriptor dutyFeature();

} // namespace kv
