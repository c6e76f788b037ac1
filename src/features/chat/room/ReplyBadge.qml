import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Chat

// The reply badge behind a row pulled aside, growing with the pull and green once far enough. Loaded
// by SwipeToReply only while the row is pulled; it reads the swipe through its loader.
Rectangle {
    readonly property SwipeToReply swipe: parent ? parent.parent as SwipeToReply : null
    readonly property bool reached: swipe !== null && (swipe.armed || swipe.progress >= 1)

    objectName: "replyBadge"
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
