import QtQuick

// The stroke that crosses out a call page button's icon: in a 30 px square, from 16 % / 12 % to 84 % /
// 88 %, first 5 px wide in the button's fill, then 2.6 px in the icon's colour, round ends, so that it
// cuts the icon.
Canvas {
    id: slash

    property color fill
    property color ink

    objectName: "callPageSlash"
    width: 30
    height: 30
    onFillChanged: requestPaint()
    onInkChanged: requestPaint()
    onPaint: {
        const ctx = getContext("2d")
        ctx.reset()
        ctx.lineCap = "round"
        const stroke = (colour, w) => {
            ctx.strokeStyle = colour
            ctx.lineWidth = w
            ctx.beginPath()
            ctx.moveTo(width * 0.16, height * 0.12)
            ctx.lineTo(width * 0.84, height * 0.88)
            ctx.stroke()
        }
        stroke(slash.fill, 5)
        stroke(slash.ink, 2.6)
    }
}
