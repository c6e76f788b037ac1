#pragma once

#include "feature/feature_descriptor.h"

namespace kv {

// The user's own settings: the hub, the "Khác" page of narrow windows, notifications, the hidden
// network debug page.
FeatureDescriptor settingsFeature();

} // namespace kv
