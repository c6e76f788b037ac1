#include "app/app_features.h"

#include "app/frame.h"
#include "features/admin/admin_feature.h"
#include "features/assistant/assistant_feature.h"
#include "features/auth/auth_feature.h"
#include "features/calendar/calendar_feature.h"
#include "features/calls/calls_feature.h"
#include "features/channel_stats/channel_stats_feature.h"
#include "features/chat/chat_feature.h"
#include "features/documents/documents_feature.h"
#include "features/duty/duty_feature.h"
#include "features/group_info/group_info_feature.h"
#include "features/inbox/inbox_feature.h"
#include "features/leave/leave_feature.h"
#include "features/media/media_feature.h"
#include "features/search/search_feature.h"
#include "features/settings/settings_feature.h"
#include "features/tasks/tasks_feature.h"
#include "features/topics/topics_feature.h"
#include "features/updates/updates_feature.h"
#include "features/viewers/viewers_feature.h"

namespace kv {

const std::vector<FeatureDescriptor> &appFeatures()
{
    static const std::vector<FeatureDescriptor> features = {
        frameFeature(),
        authFeature(),
        chatFeature(),
        callsFeature(),
        inboxFeature(),
        mediaFeature(),
        channelStatsFeature(),
        searchFeature(),
        groupInfoFeature(),
        topicsFeature(),
        tasksFeature(),
        viewersFeature(),
        calendarFeature(),
        documentsFeature(),
        leaveFeature(),
        dutyFeature(),
        settingsFeature(),
        adminFeature(),
        assistantFeature(),
        updatesFeature(),
    };
    return features;
}

void installAppFeatures()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    ShellSources &sources = shellSources();
    for (const FeatureDescriptor &f : appFeatures()) {
        for (const FeaturePage &page : f.pages)
            PageRegistry::registerPage(page);
        for (auto it = f.topBarActions.cbegin(); it != f.topBarActions.cend(); ++it)
            PageRegistry::registerTopBarAction(it.key(), it.value());
        for (auto it = f.badges.cbegin(); it != f.badges.cend(); ++it)
            sources.badges.insert(it.key(), it.value());
        for (auto it = f.tapHandlers.cbegin(); it != f.tapHandlers.cend(); ++it)
            PushService::setTapHandler(it.key(), it.value());
        sources.shellServices.insert(sources.shellServices.end(), f.shellServices.begin(), f.shellServices.end());
        sources.railServices.insert(sources.railServices.end(), f.railServices.begin(), f.railServices.end());
    }
    for (const FeatureDescriptor &f : appFeatures()) {
        if (f.install)
            f.install(sources);
    }
}

} // namespace kv
