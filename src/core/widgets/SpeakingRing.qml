import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets

// The speaking ring of an avatar: 0.1 × radius wide (2–4 px), pulsing between 45 % and 100 %. Loaded
// by UserAvatar only while the person speaks (avatars fill long lists); it reads the avatar through
// its loader.
Rectangle {
    id: ring

    readonly property UserAvatar avatar: parent ? parent.parent as UserAvatar : null
    property real t

    objectName: "speakingRing"
    anchors.fill: parent
    radius: width / 2
    color: "transparent"
    border.width: avatar ? Kit.speakingRingWidth(avatar.radius) : 0
    border.color: AppTokens.speakingRing
    opacity: 0.45 + 0.55 * t

    SequentialAnimation on t {
        running: ring.avatar !== null && ring.avatar.visible
        loops: Animation.Infinite
        NumberAnimation { from: 0; to: 1; duration: 700 }
        NumberAnimation { from: 1; to: 0; duration: 700 }
    }
}
