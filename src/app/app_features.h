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

// Pages the route table names that no feature shows yet, with their titles: they show a neutral empty
// view until their feature lands (and leaves this list).
const QHash<QString, QString> &pagesToBuild();

// The frame's own pages and notification clicks (the alarm and buzz screens, the task and update
// clicks until their features exist).
FeatureDescriptor frameFeature();

} // namespace kv
