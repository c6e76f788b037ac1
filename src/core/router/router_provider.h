#pragma once

#include "router/app_router.h"
#include "state/provider.h"

#include <QString>

#include <functional>

namespace kv {

// ---- first location after sign-in ----

// What the first location is chosen from. The entry point fills these in at start-up.
struct FirstLocationSources
{
    QString platformDefaultRoute = QStringLiteral("/"); // the platform's default route name
    QString initialUrlFragment;                          // the base URI's fragment at start-up
    QString currentUrlFragment;                          // the base URI's fragment now
};

// In order of preference: the platform's default route name when it is neither empty nor "/", the
// start-up fragment when it begins with "/", the current fragment when it begins with "/", and
// otherwise "/chat". (The router then redirects "/" to "/chat" as usual.)
QString firstLocation(const FirstLocationSources &sources);

// The process's sources; the entry point sets initialUrlFragment once, as its first main-window step.
FirstLocationSources &firstLocationSources();

// ---- administrator check ----

// Where the router learns whether the signed-in user is an administrator. Set by whoever owns the
// profile; until then nobody counts as an administrator.
void setRouterAdminCheck(AppRouter::AdminCheck check);

// ---- the router ----

// One router per signed-in stretch: created when first watched, starting at the first location, and
// disposed when the last watcher goes. A later sign-in gets a fresh router with fresh branch states.
extern const Provider<AppRouter> routerProvider;

// ---- the call screen ----

// Process-wide guard of the call screen, kept up to date by the call page: a page whose state is
// created calls callPageMounted(), one whose state is disposed calls callPageUnmounted().
int callPageMountCount();
bool callScreenPushPending();
void callPageMounted();
void callPageUnmounted();

// How "after the next frame" is reached: the window layer installs a hook that runs the callback once
// after its next frame. Without one the callback runs on the next turn of the process clock.
using PostFrameScheduler = std::function<void(std::function<void()>)>;
void setPostFrameScheduler(PostFrameScheduler scheduler);

// Pushes "/call" unless a call page exists, a push of it is under way (two requests in one frame push
// once) or the router already shows "/call".
void pushCallScreen(AppRouter &router);

} // namespace kv
