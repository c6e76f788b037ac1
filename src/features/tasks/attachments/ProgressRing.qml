import QtQuick

// A small circular progress: the arc of `value` (0 to 1), or a turning arc while `value` is 0.
Item {
    id: ring
    property real value: 0
    property color color: "gray"
    implicitWidth: 20
    implicitHeight: 20

    Canvas {
        id: arc
        anchors.fill: parent
        property real shown: ring.value
        property color strokeColor: ring.color
        onShownChanged: requestPaint()
        onStrokeColorChanged: requestPaint()
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            ctx.lineWidth = 2
            ctx.lineCap = "round"
            const r = Math.min(width, height) / 2 - 1.5
            ctx.strokeStyle = Qt.rgba(strokeColor.r, strokeColor.g, strokeColor.b, 0.2)
            ctx.beginPath()
            ctx.arc(width / 2, height / 2, r, 0, 2 * Math.PI)
            ctx.stroke()
            ctx.strokeStyle = strokeColor
            ctx.beginPath()
            const sweep = shown > 0 ? Math.min(shown, 1) * 2 * Math.PI : Math.PI / 2
            ctx.arc(width / 2, height / 2, r, -Math.PI / 2, -Math.PI / 2 + sweep)
            ctx.stroke()
        }
        RotationAnimation on rotation {
            running: ring.visible && ring.value <= 0
            from: 0; to: 360
            duration: 900
            loops: Animation.Infinite
        }
    }
}
