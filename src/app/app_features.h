#pragma once

#include "feature/feature_descriptor.h"

#include <QHash>
#include <QString>
#include <vector>

namespace kv {

// Every feature of the program, once: adding a feature adds one line to this list.
const std::vector<FeatureDescriptor> &appFeatures();

// Installs every feature (pages, badges, notification clicks, kept-alive services, start-up hooks).
// Runs once; later calls do nothing.
void installAppFeatures();

// The frame's own pages and notification clicks (the alarm and buzz screens, the task and update
// clicks until their features exist).
FeatureDescriptor frameFeature();

} // namespace kv
