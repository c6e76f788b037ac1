#pragma once

#include "feature/feature_descriptor.h"

namespace kv {

// The chat feature as the app installs it: its badges, its notification clicks (a group id opens
// that chat) and the group type the shell asks for.
FeatureDescriptor chatFeature();

} // namespace kv
