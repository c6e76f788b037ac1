/*
 * Lets QML reach the hub state and the tile counts through typed value properties. Each class
 * hands its provider to the ProviderWatch base, which supplies the value and its change signal.
 */
#pragma once

#include "features/settings/hub/settings_hub.h"
#include "features/settings/more/more_counts.h"
#include "views/provider_watch.h"

namespace kv {

// Typed handles of the settings feature's providers for views (see ProviderWatch).

class SettingsHubWatch : public kv::ProviderWatch
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kv::SettingsHub *value READ value NOTIFY valueChanged)
public:
    explicit SettingsHubWatch(QObject *parent = nullptr) : ProviderWatch(settingsHubProvider, parent) {}
    // The type asked for here must be the one the provider in the constructor yields; change both
    // together.
    SettingsHub *value() const { return valueAs<SettingsHub>(); }
};

class MoreCountsWatch : public kv::ProviderWatch
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kv::MoreCounts *value READ value NOTIFY valueChanged)
public:
    explicit MoreCountsWatch(QObject *parent = nullptr) : ProviderWatch(moreCountsProvider, parent) {}
    MoreCounts *value() const { return valueAs<MoreCounts>(); }
};

} // namespace kv
