import QtQuick
import Kestrovane.Widgets
import Kestrovane.Media

// A round icon button over dark media: focusable, with its tooltip as its accessible name.
Item {
    id: button

    property string icon
    property string tip
    property real iconSize: 22
    property bool filled: false
    property color ink: MediaColors.ink
    signal clicked()

    width: 40
    height: 40
    opacity: enabled ? 1 : 0.38
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: tip
    Accessible.onPressAction: button.clicked()
    Keys.onSpacePressed: button.clicked()
    Keys.onReturnPressed: button.clicked()

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: MediaColors.black
        opacity: button.filled ? 0.45 : (area.containsMouse ? 0.3 : 0)
    }
    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: "transparent"
        border.width: 2
        border.color: MediaColors.selected
        visible: button.activeFocus
    }
    AppIcon {
        anchors.centerIn: parent
        name: button.icon
        size: button.iconSize
        color: button.ink
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        onClicked: button.clicked()
    }
    AppToolTip {
        visible: area.containsMouse && button.tip !== ""
        text: button.tip
    }
}
