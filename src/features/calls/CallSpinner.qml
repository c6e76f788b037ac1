import QtQuick
import Kestrovane.Calls

// The call window's progress spinner: a white arc at 54 % turning once a second.
Item {
    id: root

    // Turns only while its window shows.
    property bool running: true

    implicitWidth: 36
    implicitHeight: 36

    Canvas {
        width: 36
        height: 36
        anchors.centerIn: parent
        opacity: 0.54
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            ctx.strokeStyle = CallColors.ink
            ctx.lineWidth = 2.6
            ctx.lineCap = "round"
            ctx.beginPath()
            ctx.arc(width / 2, height / 2, width / 2 - 2, 0, Math.PI * 1.5)
            ctx.stroke()
        }
        RotationAnimator on rotation {
            from: 0; to: 360; duration: 1000
            loops: Animation.Infinite
            running: root.running && root.visible
        }
    }
}
