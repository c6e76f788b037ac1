import QtQuick
import Kestrovane.Updates

// Laid over the routed pages: the update card at the top centre, 12 px below the top, 16 px from each
// side and at most 520 px wide, fading in and sliding down 12 px over 240 ms when it comes up. Outside
// the card every press reaches the page below.
Item {
    id: banner

    objectName: "desktopUpdateBanner"

    DesktopUpdateWatch { id: updateWatch }
    readonly property DesktopUpdateNotifier update: updateWatch.value
    readonly property bool shown: update !== null && update.phase !== DesktopUpdateNotifier.Hidden

    UpdateBannerCard {
        id: card
        notifier: banner.update
        x: Math.round((banner.width - width) / 2)
        y: banner.shown ? 12 : 0
        width: Math.max(0, Math.min(520, banner.width - 32))
        opacity: banner.shown ? 1 : 0
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: 240; easing.type: Easing.OutCubic } }
        Behavior on y { NumberAnimation { duration: 240; easing.type: Easing.OutCubic } }
    }
}
