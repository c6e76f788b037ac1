#pragma once

#include "feature/feature_descriptor.h"

namespace kv {

// The in-app viewers: the send preview of picked images, the chat media page with its gallery and
// picture editor, and the video page.
FeatureDescriptor viewersFeature();

} // namespace kv
