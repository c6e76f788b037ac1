#pragma once

#include "feature/feature_descriptor.h"

namespace kv {

// The tasks feature: the user's live task list, its badges and notifications, and the real
// implementations of the task seams other features call (read marks, selection, card actions).
FeatureDescriptor tasksFeature();

} // namespace kv
