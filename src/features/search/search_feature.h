#pragma once

#include "feature/feature_descriptor.h"

namespace kv {

// The search page ("/search", "/search?groupId=").
FeatureDescriptor searchFeature();

} // namespace kv
