#pragma once

#include "feature/feature_descriptor.h"

namespace kv {

// The AI assistant: its chat pages, the local agent runtime (the loopback bridge, the agent's runs, the phone link)
// and the client of the bridge protocol. The signed-in shell starts the local agent, whatever the width.
FeatureDescriptor assistantFeature();

} // namespace kv
