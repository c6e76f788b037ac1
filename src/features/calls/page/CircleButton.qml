import QtQuick
import Kestrovane.Widgets
import Kestrovane.Calls

// A round 52 px control of the call page with a 24 px icon and its tooltip (also its accessible name).
// Highlighted: white with a dark icon; plain: dark and translucent with a white icon and a thin light
// outline; with its own colour (`fill`): filled with it and glowing. `crossed` strikes the icon out.
// Click, Enter or Space presses it.
Item {
    id: root

    property string icon
    property string tip
    property bool highlighted: false
    property bool crossed: false
    property color fill: CallColors.transparent
    readonly property bool ownColour: fill.a > 0
    readonly property color discColour: ownColour ? fill : highlighted ? CallColors.ink : Qt.rgba(0, 0, 0, 0.35)
    readonly property color iconColour: highlighted && !ownColour ? CallColors.background : CallColors.ink

    signal activated()

    width: 52
    height: 52
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: tip
    Accessible.onPressAction: root.activated()

    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space) {
            root.activated()
            event.accepted = true
        }
    }

    Rectangle {
        // the glow of a button in its own colour
        visible: root.ownColour
        anchors.centerIn: parent
        width: root.width + 12
        height: width
        radius: width / 2
        color: Qt.rgba(root.fill.r, root.fill.g, root.fill.b, 0.3)
    }
    Rectangle {
        objectName: "circleDisc"
        anchors.fill: parent
        radius: width / 2
        color: root.discColour
        border.width: root.highlighted || root.ownColour ? 0 : 1
        border.color: Qt.rgba(1, 1, 1, 0.18)
    }
    AppIcon {
        anchors.centerIn: parent
        name: root.icon
        size: 24
        color: root.iconColour
    }
    CallPageSlash {
        anchors.centerIn: parent
        visible: root.crossed
        fill: root.discColour
        ink: root.iconColour
    }
    FocusRing {
        anchors.fill: parent
        anchors.margins: -4
        radius: width / 2
        shown: root.activeFocus
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: root.activated()
    }
    AppToolTip {
        objectName: "circleTip"
        text: root.tip
        visible: mouse.containsMouse || root.activeFocus
    }
}
