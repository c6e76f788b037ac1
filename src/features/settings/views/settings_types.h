#pragma once

#include "features/settings/debug/network_stats_model.h"
#include "features/settings/hub/settings_hub.h"
#include "features/settings/hub/version_taps.h"
#include "features/settings/more/more_counts.h"
#include "features/settings/notifications/notification_test.h"
#include "features/settings/profile/profile_page_state.h"

#include <QtQml/qqml.h>

namespace kv {

// The settings feature's objects as view types.

struct SettingsHubForeign
{
    Q_GADGET
    QML_FOREIGN(kv::SettingsHub)
    QML_NAMED_ELEMENT(SettingsHub)
    QML_UNCREATABLE("Read through SettingsHubWatch")
};

struct MoreCountsForeign
{
    Q_GADGET
    QML_FOREIGN(kv::MoreCounts)
    QML_NAMED_ELEMENT(MoreCounts)
    QML_UNCREATABLE("Read through MoreCountsWatch")
};

// One per footer: its taps start afresh with every hub page.
struct VersionTapsForeign
{
    Q_GADGET
    QML_FOREIGN(kv::VersionTaps)
    QML_NAMED_ELEMENT(VersionTaps)
};

// One per network debug page: refreshes while the page lives.
struct NetworkStatsModelForeign
{
    Q_GADGET
    QML_FOREIGN(kv::NetworkStatsModel)
    QML_NAMED_ELEMENT(NetworkStatsModel)
};

struct NotificationTestForeign
{
    Q_GADGET
    QML_FOREIGN(kv::NotificationTest)
    QML_NAMED_ELEMENT(NotificationTest)
};

struct ProfilePageStateForeign
{
    Q_GADGET
    QML_FOREIGN(kv::ProfilePageState)
    QML_NAMED_ELEMENT(ProfilePageState)
    QML_UNCREATABLE("Declared as ProfilePageModel")
};

} // namespace kv
