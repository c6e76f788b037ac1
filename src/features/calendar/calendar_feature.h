#pragma once

#include "feature/feature_descriptor.h"

namespace kv {

// The calendar feature: its event data, the navigation badge of today's remaining events and, with
// the calendar screens, its pages.
FeatureDescriptor calendarFeature();

} // namespace kv
