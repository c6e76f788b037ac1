import QtQuick
import Kestrovane.Theme

// A centred circular progress indicator (stroke 2.6).
Item {
    id: root
    implicitWidth: 36
    implicitHeight: 36

    Canvas {
        id: spinner
        width: 36; height: 36
        anchors.centerIn: parent
        property color strokeColor: AppTheme.brand
        onStrokeColorChanged: requestPaint()
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            ctx.strokeStyle = strokeColor
            ctx.lineWidth = 2.6
            ctx.lineCap = "round"
            ctx.beginPath()
            ctx.arc(width / 2, height / 2, width / 2 - 2, 0, Math.PI * 1.5)
            ctx.stroke()
        }
        RotationAnimator on rotation {
            from: 0; to: 360; duration: 1000
            loops: Animation.Infinite
            running: root.visible
        }
    }
}
