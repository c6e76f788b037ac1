#pragma once

#include "feature/feature_descriptor.h"

namespace kv {

// The system notifications: their store, the inbox page, its rows and the bell; the top bar's dropdown
// reads the same store.
FeatureDescriptor inboxFeature();

} // namespace kv
