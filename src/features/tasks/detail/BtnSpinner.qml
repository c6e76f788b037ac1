import QtQuick

// The spinner a button shows in place of its label while its request runs: 18 × 18, stroke 2.
Item {
    id: root
    property color color: "white"
    objectName: "btnSpinner"
    implicitWidth: 18
    implicitHeight: 18
    Canvas {
        id: arc
        anchors.fill: parent
        property color strokeColor: root.color
        onStrokeColorChanged: requestPaint()
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            ctx.strokeStyle = strokeColor
            ctx.lineWidth = 2
            ctx.lineCap = "round"
            ctx.beginPath()
            ctx.arc(width / 2, height / 2, width / 2 - 1.5, 0, Math.PI * 1.5)
            ctx.stroke()
        }
        RotationAnimator on rotation {
            from: 0; to: 360; duration: 900
            loops: Animation.Infinite
            running: root.visible
        }
    }
}
