import QtQuick
import Kestrovane.Theme

// Keyboard and screen-reader access for a control drawn by hand: laid over the control like its
// MouseArea, it takes Tab focus in reading order, shows a ring while it has the focus, answers Enter
// and Space, and reads as a button named `name`.
Item {
    id: area

    property string name
    property real radius: 10
    signal activated()

    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: area.name
    Accessible.focusable: true
    Accessible.onPressAction: area.activated()
    Keys.onReturnPressed: area.activated()
    Keys.onEnterPressed: area.activated()
    Keys.onSpacePressed: area.activated()

    Rectangle {
        objectName: "focusRing"
        anchors.fill: parent
        anchors.margins: -2
        radius: area.radius + 2
        color: "transparent"
        border.width: 2
        border.color: AppTheme.brand
        visible: area.activeFocus
    }
}
