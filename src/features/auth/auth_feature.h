#pragma once

#include "feature/feature_descriptor.h"

namespace kv {

// The sign-in feature as the app installs it: the source of the current user.
FeatureDescriptor authFeature();

} // namespace kv
