pragma ComponentBehavior: Bound
import QtQuick
import Kestrovane.Widgets

// Where toasts appear: top centre of the window, 12 px from the sides and below the top inset.
// One per window root; it registers itself so that toasts are shown at all.
Item {
    id: host

    property real topInset: 0
    readonly property bool wide: Kit.isWideLayout(width)

    Component.onCompleted: ToastController.attachHost()
    Component.onDestruction: ToastController.detachHost()

    Repeater {
        // A new serial builds a new banner: the old one goes at once, without its exit motion.
        model: ToastController.visible ? [ToastController.serial] : []
        delegate: ToastBanner {
            wide: host.wide
            availableWidth: host.width - 24
            x: Math.round((host.width - width) / 2)
            y: host.topInset + 12
        }
    }
}
