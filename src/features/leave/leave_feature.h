#pragma once

#include "feature/feature_descriptor.h"

namespace kv {

// The leave feature: its request data and writes, the writes chat cards start, and the navigation
// badge of requests waiting for the user's decision.
FeatureDescriptor leaveFeature();

} // namespace kv
