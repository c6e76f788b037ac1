#pragma once

#include "feature/feature_descriptor.h"

namespace kv {

// The media window: its protocol, the main window's controller and the window's own application.
FeatureDescriptor mediaFeature();

} // namespace kv
