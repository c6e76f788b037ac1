import QtQuick
import Kestrovane.Theme

// The login page's backdrop: a dark green fill with thin white rings, soft green discs, a grid of
// faint dots every 28 px and faint 45° lines 60 px apart. Static: painted again only on a resize.
Canvas {
    id: canvas

    readonly property color accent: AppTheme.brand

    onWidthChanged: requestPaint()
    onHeightChanged: requestPaint()

    onPaint: {
        const ctx = getContext("2d")
        const w = width, h = height
        ctx.reset()

        const fill = ctx.createLinearGradient(0, 0, w, h)
        fill.addColorStop(0, AppTokens.loginGradientTop)
        fill.addColorStop(0.55, AppTokens.loginGradientMiddle)
        fill.addColorStop(1, AppTokens.loginGradientBottom)
        ctx.fillStyle = fill
        ctx.fillRect(0, 0, w, h)

        // Soft discs, partly beyond the edges.
        const discs = [[0.08, 0.12, 0.30], [0.92, 0.86, 0.36], [0.78, 0.08, 0.16]]
        for (let i = 0; i < discs.length; ++i) {
            const cx = discs[i][0] * w, cy = discs[i][1] * h, r = discs[i][2] * Math.max(w, h)
            const g = ctx.createRadialGradient(cx, cy, 0, cx, cy, r)
            g.addColorStop(0, Qt.rgba(canvas.accent.r, canvas.accent.g, canvas.accent.b, 0.34))
            g.addColorStop(1, Qt.rgba(canvas.accent.r, canvas.accent.g, canvas.accent.b, 0))
            ctx.fillStyle = g
            ctx.beginPath()
            ctx.arc(cx, cy, r, 0, Math.PI * 2)
            ctx.fill()
        }

        // Faint 45° lines.
        ctx.strokeStyle = Qt.rgba(1, 1, 1, 0.035)
        ctx.lineWidth = 1
        ctx.beginPath()
        for (let x = -h; x < w; x += 60) {
            ctx.moveTo(x, h)
            ctx.lineTo(x + h, 0)
        }
        ctx.stroke()

        // Dot grid.
        ctx.fillStyle = Qt.rgba(1, 1, 1, 0.08)
        for (let y = 14; y < h; y += 28)
            for (let x = 14; x < w; x += 28)
                ctx.fillRect(x - 1, y - 1, 2, 2)

        // Thin rings.
        const rings = [[0.10, 0.18, 0.20], [0.10, 0.18, 0.28], [0.88, 0.80, 0.22], [0.88, 0.80, 0.32],
                       [0.92, 0.10, 0.12], [0.04, 0.92, 0.14], [0.60, 1.02, 0.18], [0.40, -0.04, 0.10]]
        ctx.lineWidth = 1.2
        for (let j = 0; j < rings.length; ++j) {
            ctx.strokeStyle = Qt.rgba(1, 1, 1, 0.07 + 0.01 * (j % 3))
            ctx.beginPath()
            ctx.arc(rings[j][0] * w, rings[j][1] * h, rings[j][2] * Math.max(w, h), 0, Math.PI * 2)
            ctx.stroke()
        }
    }
}
