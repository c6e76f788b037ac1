import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Chat

// The reply badge behind a row pulled aside, growing with the pull and green once far enough. Made
// by SwipeToReply only while the row is pulled, inside it; it stays where the row was, behind it.
Rectangle {
    readonly property SwipeToReply swipe: parent as SwipeToReply
    readonly property bool reached: swipe !== null && (swipe.armed || swipe.progress >= 1)

    objectName: "replyBadge"
    z: -1
    x: swipe ? (swipe.swipeRight ? 18 : swipe.width - 18 - width) - swipe.offset : 0
    y: swipe ? Math.round((swipe.height - height) / 2) : 0
    width: 34
    height: 34
    radius: 17
    opacity: swipe ? swipe.progress : 0
    scale: 0.5 + 0.5 * opacity
    color: reached ? ChatColors.accent : AppTheme.surfaceContainerHigh

    AppIcon {
        anchors.centerIn: parent
        name: "reply"
        size: 19
        color: parent.reached ? ChatColors.onPill : AppTheme.onSurfaceVariant
    }
}
