import QtQuick
import QtQuick.Window
import Kestrovane.Views
import Kestrovane.App
import Kestrovane.Widgets

// The settings branch: the settings hub on wide windows, the "Khác" page on narrow ones; decided
// again whenever the width crosses the wide-layout boundary.
Item {
    id: tab

    objectName: "moreTab"
    property AppRouter router
    property var routeArgs: ({})
    property var routeExtra

    readonly property string pageName: Kit.isWideLayout(Window.width) ? "SettingsPage" : "MorePage"

    Loader {
        anchors.fill: parent
        active: tab.width > 0
        sourceComponent: RoutedPage {
            readonly property MoreTab host: parent ? parent.parent as MoreTab : null
            name: host ? host.pageName : ""
            router: host ? host.router : null
        }
        property string key: tab.pageName
        onKeyChanged: if (active) { active = false; active = Qt.binding(() => tab.width > 0) }
    }
}
