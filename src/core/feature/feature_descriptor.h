#pragma once

#include "feature/shell_sources.h"
#include "services/push/push_service.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <vector>

namespace kv {

// A page a feature shows: the name the route table gives it, its QML file and its title.
struct FeaturePage
{
    QString name;
    QUrl file;
    QString title;
};

// Everything the app needs to know of a feature, in one value. The app lists every feature's
// descriptor once (src/app/app_features.cpp) and installs them at start-up, before the first view.
struct FeatureDescriptor
{
    QString name;
    // The QML module of this feature that the first frame shows ("Kestrovane.Auth": the login page),
    // or none. The frame's QML imports only these (tst_feature_list checks it); every other module is
    // loaded, and its files compiled, when one of the feature's `pages` first opens, from its URL.
    QString firstFrameModule;
    // Its routed pages (the route table stays the one map of routes to page names).
    QList<FeaturePage> pages;
    // The page's own actions the desktop chrome's top bar shows while the page is on screen (wide windows),
    // by page name: a QML file of the feature's module, loaded when such a page first opens.
    QHash<QString, QUrl> topBarActions;
    // Its badge counts, by the keys of shell_sources.h.
    QHash<QString, ShellSources::CountSource> badges;
    // What a click on a desktop notification opens, by payload prefix ("" for what no prefix claims).
    QHash<QString, PushService::TapHandler> tapHandlers;
    // Watches kept while the branch shell exists, and while the navigation rail shows.
    std::vector<ShellSources::KeepAlive> shellServices;
    std::vector<ShellSources::KeepAlive> railServices;
    // Runs once at start-up after the rest is installed: seams the feature fills (the current user's
    // source, ShellSources entries, services' hooks).
    std::function<void(ShellSources &sources)> install;
};

} // namespace kv
