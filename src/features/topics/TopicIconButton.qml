import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets

// A round icon button with a tooltip, reachable by keyboard.
Item {
    id: button

    property string icon
    property string tip
    property color tint: AppTheme.textSecondary
    property real iconSize: 18
    signal activated()

    width: 36
    height: 36
    opacity: enabled ? 1 : 0.4

    AppIcon { anchors.centerIn: parent; name: button.icon; size: button.iconSize; color: button.tint }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: button.activated()
    }
    FocusableArea { anchors.fill: parent; radius: 18; name: button.tip; onActivated: button.activated() }
    AppToolTip {
        visible: mouse.containsMouse && button.tip !== ""
        text: button.tip
        delay: 400
    }
}
