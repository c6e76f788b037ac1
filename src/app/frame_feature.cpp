/*
 * Describes the frame's own part of the app as one FeatureDescriptor: three pages, each with its
 * QML file and Vietnamese title, and a handler for notification taps filed under "update:".
 */
#include "app/app_features.h"

#include "services/navigation/navigator.h"

namespace kv {

namespace {

// "update:…": the what's-new page above the settings branch.
void openUpdate(const PushService::TapTarget &target, const QString &)
{
    // Settings goes first, so that the what's-new page lies on top of it and going back lands
    // there.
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
    d.tapHandlers.insert(QStringLiteral("update:"), &openUpdate);
    return d;
}

} // namespace kv
