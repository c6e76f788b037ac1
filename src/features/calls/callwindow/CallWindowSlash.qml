import QtQuick

// The stroke across a control's icon while it is off (a muted microphone, a camera that is off): the
// segment from 16 %, 12 % to 84 %, 88 % of the square, drawn 4 wide in the button's fill so that it
// cuts the icon, then 2.2 wide in the icon's colour, both with round ends.
Canvas {
    id: slash

    property color iconColor
    property color backgroundColor

    width: 24
    height: 24
    onIconColorChanged: requestPaint()
    onBackgroundColorChanged: requestPaint()

    onPaint: {
        const ctx = getContext("2d")
        ctx.reset()
        ctx.lineCap = "round"
        const stroke = (color, lineWidth) => {
            ctx.strokeStyle = color
            ctx.lineWidth = lineWidth
            ctx.beginPath()
            ctx.moveTo(0.16 * width, 0.12 * height)
            ctx.lineTo(0.84 * width, 0.88 * height)
            ctx.stroke()
        }
        stroke(slash.backgroundColor, 4.0)
        stroke(slash.iconColor, 2.2)
    }
}
