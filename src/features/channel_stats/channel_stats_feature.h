#pragma once

#include "feature/feature_descriptor.h"

namespace kv {

// The statistics page of a notification channel, with its Ads ID export.
FeatureDescriptor channelStatsFeature();

} // namespace kv
