import QtQuick
import QtQuick.Window
import Kestrovane.Inbox
import Kestrovane.Theme
import Kestrovane.Widgets

// The inbox page in a narrow window, with the bell of the narrow app bars above it.
Window {
    width: 420
    height: 720
    visible: true
    color: AppTheme.pageBackground

    SystemNotifBell {
        objectName: "bell"
        x: 360
        y: 8
        z: 2
    }
    SystemNotificationsPage {
        y: 56
        width: parent.width
        height: parent.height - 56
    }
    KitOverlay { anchors.fill: parent }
}
