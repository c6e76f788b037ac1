#include "app/desktop_integration.h"

namespace kv {

DesktopIntegrationSteps &desktopIntegrationSteps()
{
    static DesktopIntegrationSteps steps;
    return steps;
}

QCoro::Task<> runDesktopIntegration()
{
    // A copy: a step may be replaced while an earlier one is awaited.
    const DesktopIntegrationSteps steps = desktopIntegrationSteps();
    if (steps.startUpdateCheck)
        steps.startUpdateCheck();
    if (steps.startScreenshotService)
        co_await steps.startScreenshotService();
    if (steps.ensureDesktopEntry)
        co_await steps.ensureDesktopEntry();
    if (steps.applyAutostartDefault)
        co_await steps.applyAutostartDefault();
    if (steps.startAutostartUpdate)
        steps.startAutostartUpdate();
    if (steps.initTray)
        co_await steps.initTray();
}

} // namespace kv
