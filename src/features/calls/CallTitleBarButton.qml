import QtQuick
import Kestrovane.Widgets
import Kestrovane.Calls

// One button of the call window's title bar: 44 × 36 with a 15-pixel icon at 70 % white and a tooltip;
// its background shows only under the pointer (red for the close button).
Item {
    id: button

    property string icon
    property string tip
    property bool closeStyle: false
    signal clicked()

    width: 44
    height: 36

    Rectangle {
        anchors.fill: parent
        color: button.closeStyle ? CallColors.decline : CallColors.ink
        opacity: area.containsMouse || focusArea.activeFocus ? (button.closeStyle ? 1 : 0.12) : 0
    }
    AppIcon {
        anchors.centerIn: parent
        name: button.icon
        size: 15
        color: CallColors.ink
        opacity: 0.7
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        onClicked: button.clicked()
    }
    FocusableArea {
        id: focusArea
        anchors.fill: parent
        radius: 0
        name: button.tip
        onActivated: button.clicked()
    }
    AppToolTip {
        visible: area.containsMouse
        text: button.tip
    }
}
