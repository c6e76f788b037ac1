#pragma once

#include "feature/feature_descriptor.h"

namespace kv {

// The calls feature as the app installs it: the incoming-call page, and a click on an incoming-call
// notification ("call:<id>") that opens it once per call.
FeatureDescriptor callsFeature();

} // namespace kv
