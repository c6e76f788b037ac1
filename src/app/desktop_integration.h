#pragma once

#include <QCoro/QCoroTask>

#include <functional>

namespace kv {

// The desktop integration's start-up steps, in their order: the update check (started, not awaited),
// the screenshot service, the desktop entry, autostart (the first-run default, then kept up to date
// without waiting) and the tray. They run once the first frame is shown, where they cannot slow it.
// The services that own them fill these in before the root view loads; an empty step is skipped. Each
// step catches and logs its own failures.
struct DesktopIntegrationSteps
{
    std::function<void()> startUpdateCheck;
    std::function<QCoro::Task<>()> startScreenshotService;
    std::function<QCoro::Task<>()> ensureDesktopEntry;
    std::function<QCoro::Task<>()> applyAutostartDefault;
    std::function<void()> startAutostartUpdate;
    std::function<QCoro::Task<>()> initTray;
};

DesktopIntegrationSteps &desktopIntegrationSteps();

// Runs the steps above in their order.
QCoro::Task<> runDesktopIntegration();

} // namespace kv
