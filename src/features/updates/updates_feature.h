#pragma once

#include "feature/feature_descriptor.h"

namespace kv {

// Updates: the release manifest, the self-updater, the update card over the routed pages and the
// what's-new page.
FeatureDescriptor updatesFeature();

} // namespace kv
