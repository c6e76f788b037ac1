import QtQuick
import QtQuick.Window
import Kestrovane.Auth
import Kestrovane.Theme
import Kestrovane.Widgets

// One person's row with its account menu, as an administration list shows it.
Window {
    id: window
    width: 520
    height: 560
    visible: true
    color: AppTheme.pageBackground

    property var person
    property bool ownRow: false

    Rectangle {
        x: 20; y: 20
        width: parent.width - 40
        height: 56
        radius: 12
        color: AppTheme.surface
        AppText {
            anchors.verticalCenter: parent.verticalCenter
            x: 16
            text: window.person ? window.person.displayName : ""
        }
        AccountActionMenu {
            objectName: "menu"
            anchors.verticalCenter: parent.verticalCenter
            anchors.right: parent.right
            anchors.rightMargin: 10
            person: window.person
            ownRow: window.ownRow
        }
    }
    KitOverlay {
        anchors.fill: parent
    }
}
