/*
 * Builds the descriptor that lists the settings pages, each with its name, QML address and
 * Vietnamese title.
 */
#include "features/settings/settings_feature.h"

namespace kv {

FeatureDescriptor settingsFeature()
{
    FeatureDescriptor d;
    d.name = QStringLiteral("settings");
    // The name doubles as the QML file name, so the two must match: "MorePage" gives
    // qrc:/Kestrovane/Settings/MorePage.qml.
    const auto page = [&d](const char *name, const char *title) {
        const QString n = QString::fromLatin1(name);
        d.pages.append({n, QUrl(QStringLiteral("qrc:/Kestrovane/Settings/") + n + QStringLiteral(".qml")),
                        QString::fromUtf8(title)});
    };
    page("SettingsPage", "Cài đặt");
    page("MorePage", "Khác");
    page("NotificationSettingsPage", "Cài đặt thông báo");
    page("NetworkDebugPage", "Bộ đếm request (debug)");
    page("ProfilePage", "Hồ sơ của tôi");
    return d;
}

} // namespace kv
