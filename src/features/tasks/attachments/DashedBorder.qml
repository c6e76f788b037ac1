import QtQuick

// A dashed outline over the whole item: corners of radius 16, a stroke 1.4 px wide, dashes 5 px long with
// gaps of 4 px. Drawn again only when the colour or the size changes.
Canvas {
    id: border
    property color strokeColor: "gray"
    property real radius: 16
    onStrokeColorChanged: requestPaint()
    onWidthChanged: requestPaint()
    onHeightChanged: requestPaint()
    onPaint: {
        const ctx = getContext("2d")
        ctx.reset()
        ctx.strokeStyle = strokeColor
        ctx.lineWidth = 1.4
        ctx.setLineDash([5 / 1.4, 4 / 1.4])
        const inset = 0.7
        const w = width - 2 * inset
        const h = height - 2 * inset
        // A canvas narrower or lower than the stroke has no outline to draw.
        if (w <= 0 || h <= 0)
            return
        const r = Math.max(0, Math.min(radius, w / 2, h / 2))
        ctx.beginPath()
        ctx.moveTo(inset + r, inset)
        ctx.lineTo(inset + w - r, inset)
        ctx.arcTo(inset + w, inset, inset + w, inset + r, r)
        ctx.lineTo(inset + w, inset + h - r)
        ctx.arcTo(inset + w, inset + h, inset + w - r, inset + h, r)
        ctx.lineTo(inset + r, inset + h)
        ctx.arcTo(inset, inset + h, inset, inset + h - r, r)
        ctx.lineTo(inset, inset + r)
        ctx.arcTo(inset, inset, inset + r, inset, r)
        ctx.stroke()
    }
}
