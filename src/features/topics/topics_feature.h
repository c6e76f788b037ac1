#pragma once

#include "feature/feature_descriptor.h"

namespace kv {

// Topic threads: the page of one post of a topic group or notification channel with its comments
// and the comment composer.
FeatureDescriptor topicsFeature();

} // namespace kv
