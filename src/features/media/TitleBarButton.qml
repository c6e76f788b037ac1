import QtQuick
import Kestrovane.Widgets
import Kestrovane.Media

// One button of the media window's title bar: 46 × 40 with a 15-pixel icon and a tooltip.
Item {
    id: button

    property string icon
    property string tip
    property color iconColor: MediaColors.ink
    property real iconOpacity: 0.7
    signal clicked()

    width: 46
    height: 40

    Rectangle {
        anchors.fill: parent
        color: MediaColors.ink
        opacity: area.containsMouse ? 0.08 : 0
    }
    AppIcon {
        anchors.centerIn: parent
        name: button.icon
        size: 15
        color: button.iconColor
        opacity: button.iconOpacity
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        onClicked: button.clicked()
    }
    AppToolTip {
        visible: area.containsMouse
        text: button.tip
    }
}
