#pragma once

#include "feature/feature_descriptor.h"

namespace kv {

// The documents branch: the ERP's documents of the user, those shared with them and, for managers,
// who holds access.
FeatureDescriptor documentsFeature();

} // namespace kv
