import QtQuick
import Kestrovane.Views
import Kestrovane.Widgets
import Kestrovane.Media

// The shown video: its poster until the first frame, the player's picture fading in, and the centre
// mark (a ring while it loads, play or replay while it does not play). A tap plays or pauses.
Item {
    id: view

    property string url
    property bool muted: false
    readonly property MediaPlayer player: surface.player
    readonly property bool firstFrame: player !== null && player.firstFrameDrawn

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
        visible: !view.firstFrame || (view.player !== null && view.player.buffering)
        opacity: 0.9
    }
    Item {
        objectName: "centerPlay"
        anchors.centerIn: parent
        width: 66
        height: 66
        visible: view.firstFrame && view.player !== null && !view.player.playing && !view.player.buffering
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
