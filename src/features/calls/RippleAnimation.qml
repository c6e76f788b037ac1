pragma ComponentBehavior: Bound
import QtQuick
import Kestrovane.Calls

// Three green rings pulsing out from behind an avatar while a call rings or connects, all driven by one
// value going 0 → 1 every 2 s. Ring i is at phase t = (value + i / 3) mod 1: scaled 1 + 0.9 t, opacity
// (1 − t) × 0.35. Inactive, only the avatar shows and the value stops where it is.
Item {
    id: root

    property real avatarRadius: 48
    property bool active: true
    property real value: 0
    default property alias content: holder.data

    implicitWidth: avatarRadius * 2
    implicitHeight: avatarRadius * 2

    NumberAnimation {
        target: root
        property: "value"
        from: 0
        to: 1
        duration: 2000
        loops: Animation.Infinite
        running: root.active && root.visible
    }

    Repeater {
        model: 3
        Rectangle {
            id: ring
            required property int index
            readonly property real phase: (root.value + index / 3) % 1
            objectName: "rippleRing" + index
            anchors.centerIn: parent
            visible: root.active
            width: root.avatarRadius * 2
            height: width
            radius: width / 2
            color: "transparent"
            border.width: 2
            border.color: CallColors.accept
            scale: 1 + 0.9 * phase
            opacity: (1 - phase) * 0.35
        }
    }

    Item {
        id: holder
        anchors.fill: parent
    }
}
