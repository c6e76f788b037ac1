import QtQuick
import Kestrovane.Views
import Kestrovane.Widgets
import Kestrovane.Media
import Kestrovane.Theme

// The shown video: its poster until the first frame, the player's picture fading in, and the centre
// mark (a ring while it loads, play or replay while it does not play). A tap plays or pauses.
Item {
    id: view

    property string url
    property bool muted: false
    readonly property MediaPlayer player: surface.player
    readonly property bool firstFrame: player !== null && player.firstFrameDrawn
    readonly property bool failed: player !== null && player.errorText !== ""

    onMutedChanged: if (player) player.setVolume(muted ? 0 : 100)

    VideoPoster {
        anchors.fill: parent
        url: view.url
        fit: VideoPosterItem.Contain
        visible: !view.firstFrame
    }
    MpvVideoSurface {
        id: surface
        objectName: "videoSurface"
        anchors.fill: parent
        source: view.url
        opacity: view.firstFrame ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 180 } }
        Component.onCompleted: if (view.muted) player.setVolume(0)
    }
    MouseArea {
        anchors.fill: parent
        onClicked: if (view.player) view.player.togglePlay()
    }
    LoadingView {
        anchors.centerIn: parent
        visible: !view.failed && (!view.firstFrame || (view.player !== null && view.player.buffering))
        opacity: 0.9
    }
    // A video the player gave up on says so instead of spinning on.
    Column {
        objectName: "videoError"
        anchors.centerIn: parent
        visible: view.failed
        AppIcon { anchors.horizontalCenter: parent.horizontalCenter; name: "video"; size: 56; color: MediaColors.ink; opacity: 0.4 }
        Item { width: 1; height: 10 }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Không phát được video"
            textFormat: Text.PlainText
            color: MediaColors.ink
            opacity: 0.7
            font.pixelSize: AppTheme.bodyMedium.size
        }
        Item { width: 1; height: 4 }
        Text {
            objectName: "videoErrorReason"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(360, implicitWidth)
            text: view.player ? view.player.errorText : ""
            textFormat: Text.PlainText
            color: MediaColors.ink
            opacity: 0.38
            font.pixelSize: AppTheme.bodySmall.size
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
    }
    Item {
        objectName: "centerPlay"
        anchors.centerIn: parent
        width: 66
        height: 66
        visible: view.firstFrame && !view.failed && view.player !== null && !view.player.playing && !view.player.buffering
        Rectangle { anchors.fill: parent; radius: 33; color: MediaColors.black; opacity: 0.5 }
        AppIcon {
            anchors.centerIn: parent
            name: view.player && view.player.completed ? "replay" : "play"
            size: view.player && view.player.completed ? 36 : 42
            color: MediaColors.ink
        }
        MouseArea { anchors.fill: parent; onClicked: view.player.togglePlay() }
    }
}
