import QtQuick
import Kestrovane.Widgets
import Kestrovane.Media

// A toolbar button: a 20-pixel icon in a 40 × 40 area with a tooltip; green while highlighted.
Item {
    id: button

    property string icon
    property string tip
    property bool highlighted: false
    signal clicked()

    width: 40
    height: 40

    AppIcon {
        anchors.centerIn: parent
        name: button.icon
        size: 20
        color: button.highlighted ? MediaColors.selected : MediaColors.ink
        opacity: button.highlighted ? 1 : 0.7
    }
    MouseArea { id: area; anchors.fill: parent; hoverEnabled: true; onClicked: button.clicked() }
    AppToolTip {
        visible: area.containsMouse
        text: button.tip
    }
}
