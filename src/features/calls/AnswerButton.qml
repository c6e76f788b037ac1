import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets

// A round call button with its label below (none when `label` is empty): a circle in its colour with
// a soft shadow of the same colour, a white icon, and, with `pulse`, a gentle beat between 1 and 1.08
// each second. Click, Enter or Space runs it; `name` (the label by default) is what a screen reader says.
Item {
    id: root

    property string icon
    property string label
    property color fill
    property real size: 76
    property bool pulse: false
    property string name: label

    signal activated()

    implicitWidth: Math.max(size, caption.implicitWidth)
    implicitHeight: caption.visible ? size + 12 + caption.implicitHeight : size
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: name

    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space) {
            root.activated()
            event.accepted = true
        }
    }

    Item {
        id: disc
        anchors.horizontalCenter: parent.horizontalCenter
        width: root.size
        height: root.size

        SequentialAnimation on scale {
            running: root.pulse && root.visible
            loops: Animation.Infinite
            NumberAnimation { from: 1; to: 1.08; duration: 1000; easing.type: Easing.InOutQuad }
            NumberAnimation { from: 1.08; to: 1; duration: 1000; easing.type: Easing.InOutQuad }
        }

        Rectangle {
            // the shadow: the button's colour at 35 %, a little lower and wider
            anchors.centerIn: parent
            anchors.verticalCenterOffset: 4
            width: root.size + 4
            height: width
            radius: width / 2
            color: Qt.rgba(root.fill.r, root.fill.g, root.fill.b, 0.35)
        }
        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: root.fill
        }
        AppIcon {
            anchors.centerIn: parent
            name: root.icon
            size: root.size * 0.38
            color: "white"
        }
        FocusRing {
            anchors.fill: parent
            anchors.margins: -4
            radius: width / 2
            shown: root.activeFocus
        }
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: root.activated()
        }
    }

    Text {
        id: caption
        visible: root.label !== ""
        anchors.top: disc.bottom
        anchors.topMargin: 12
        anchors.horizontalCenter: parent.horizontalCenter
        text: root.label
        textFormat: Text.PlainText
        color: Qt.rgba(1, 1, 1, 0.9)
        font.family: AppTheme.fontFamily
        font.pixelSize: AppTheme.scaled(13)
        font.weight: Font.DemiBold
        font.letterSpacing: 0.3
    }
}
