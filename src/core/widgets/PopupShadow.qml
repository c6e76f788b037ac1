pragma ComponentBehavior: Bound
import QtQuick
import Kestrovane.Theme

// The shadow of a raised surface (a popup menu, a dialog): black at 26 % under it, softened by a few
// rings that fade outwards, a little lower than the surface as if lit from above. Put it first in the
// surface's parent, filling the surface.
Item {
    id: shadow

    property real radius: 14
    // How far the shadow spreads, in pixels (about the elevation).
    property int spread: 8

    Repeater {
        model: shadow.spread
        delegate: Rectangle {
            required property int index
            readonly property int grow: shadow.spread - index
            x: -grow
            y: -grow + shadow.spread / 3
            width: shadow.width + 2 * grow
            height: shadow.height + 2 * grow
            radius: shadow.radius + grow
            color: AppTokens.elevationShadow
            opacity: 1.6 / (shadow.spread * shadow.spread) * (index + 1)
        }
    }
}
