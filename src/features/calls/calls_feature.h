#pragma once

#include "feature/feature_descriptor.h"

namespace kv {

// The calls feature as the app installs it: a click on an incoming-call notification ("call:<id>")
// opens the incoming-call page once per call.
FeatureDescriptor callsFeature();

} // namespace kv
