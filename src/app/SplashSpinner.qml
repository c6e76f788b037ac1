import QtQuick
import Kestrovane.Theme

// The splash's circular progress indicator: 22 × 22 px, stroke 2.4.
Item {
    id: root
    implicitWidth: 22
    implicitHeight: 22

    Canvas {
        anchors.fill: parent
        property color strokeColor: AppTheme.brand
        onStrokeColorChanged: requestPaint()
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            ctx.strokeStyle = strokeColor
            ctx.lineWidth = 2.4
            ctx.lineCap = "round"
            ctx.beginPath()
            ctx.arc(width / 2, height / 2, width / 2 - 1.2, 0, Math.PI * 1.5)
            ctx.stroke()
        }
        RotationAnimator on rotation {
            from: 0; to: 360; duration: 1000
            loops: Animation.Infinite
            running: root.visible
        }
    }
}
