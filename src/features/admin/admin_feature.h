#pragma once

#include "feature/feature_descriptor.h"

namespace kv {

// Administration: member management ("Quản lý thành viên") and the HR admin branch ("Quản trị nhân sự").
FeatureDescriptor adminFeature();

} // namespace kv
