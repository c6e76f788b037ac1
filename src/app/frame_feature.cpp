#include "app/app_features.h"

#include "services/navigation/navigator.h"

namespace kv {

namespace {

// "task:<id>": on a wide window the task is selected in the tasks branch's detail panel; on a narrow
// one its page is pushed above the tasks branch.
void openTask(const PushService::TapTarget &target, const QString &taskId)
{
    const auto &select = PushService::taskSelector();
    if (target.container && select && target.wideWindow) {
        select(*target.container, taskId);
        target.navigator.go(QStringLiteral("/tasks"));
        return;
    }
    target.navigator.go(QStringLiteral("/tasks"));
    target.navigator.push(QStringLiteral("/tasks/") + taskId);
}

// "update:…": the what's-new page above the settings branch.
void openUpdate(const PushService::TapTarget &target, const QString &)
{
    target.navigator.go(QStringLiteral("/settings"));
    target.navigator.push(QStringLiteral("/whats-new"));
}

} // namespace

FeatureDescriptor frameFeature()
{
    FeatureDescriptor d;
    d.name = QStringLiteral("frame");
    d.pages = {
        {QStringLiteral("MoreTab"), QUrl(QStringLiteral("qrc:/Kestrovane/App/MoreTab.qml")), QStringLiteral("Cài đặt")},
        {QStringLiteral("AlarmScreen"), QUrl(QStringLiteral("qrc:/Kestrovane/App/alerts/AlarmScreen.qml")),
         QStringLiteral("Báo động")},
        {QStringLiteral("BuzzScreen"), QUrl(QStringLiteral("qrc:/Kestrovane/App/alerts/BuzzScreen.qml")),
         QStringLiteral("Rung chuông")},
    };
    d.tapHandlers.insert(QStringLiteral("task:"), &openTask);
    d.tapHandlers.insert(QStringLiteral("update:"), &openUpdate);
    return d;
}

} // namespace kv
