#include "router/router_provider.h"

#include "utils/clock.h"

namespace kv {

namespace {

AppRouter::AdminCheck &adminCheck()
{
    static AppRouter::AdminCheck check;
    return check;
}

PostFrameScheduler &postFrameScheduler()
{
    static PostFrameScheduler scheduler;
    return scheduler;
}

int g_callPageMountCount = 0;
bool g_callScreenPushPending = false;

bool isAbsolute(const QString &s)
{
    return !s.isEmpty() && s.startsWith(QLatin1Char('/'));
}

} // namespace

QString firstLocation(const FirstLocationSources &sources)
{
    if (!sources.platformDefaultRoute.isEmpty() && sources.platformDefaultRoute != u"/")
        return sources.platformDefaultRoute;
    if (isAbsolute(sources.initialUrlFragment))
        return sources.initialUrlFragment;
    if (isAbsolute(sources.currentUrlFragment))
        return sources.currentUrlFragment;
    return QStringLiteral("/chat");
}

FirstLocationSources &firstLocationSources()
{
    static FirstLocationSources sources;
    return sources;
}

void setRouterAdminCheck(AppRouter::AdminCheck check)
{
    adminCheck() = std::move(check);
}

const Provider<AppRouter> routerProvider{QStringLiteral("routerProvider"), [](Ref &) {
                                             // The check is looked up at each navigation, so a check
                                             // installed later still applies.
                                             return std::make_shared<AppRouter>(
                                                 firstLocation(firstLocationSources()),
                                                 [] { return adminCheck() && adminCheck()(); });
                                         }};

int callPageMountCount()
{
    return g_callPageMountCount;
}

bool callScreenPushPending()
{
    return g_callScreenPushPending;
}

void callPageMounted()
{
    g_callScreenPushPending = false;
    ++g_callPageMountCount;
}

void callPageUnmounted()
{
    g_callPageMountCount = qMax(0, g_callPageMountCount - 1);
    g_callScreenPushPending = false;
}

void setPostFrameScheduler(PostFrameScheduler scheduler)
{
    postFrameScheduler() = std::move(scheduler);
}

void pushCallScreen(AppRouter &router)
{
    if (g_callPageMountCount >= 1 || g_callScreenPushPending)
        return;
    if (router.currentPath() == u"/call")
        return;
    g_callScreenPushPending = true;
    const auto clear = [] { g_callScreenPushPending = false; };
    if (const PostFrameScheduler &scheduler = postFrameScheduler())
        scheduler(clear);
    else
        clock().schedule(0, clear);
    router.push(QStringLiteral("/call"));
}

} // namespace kv
