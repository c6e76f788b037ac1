import QtQuick
import Kestrovane.Widgets
import Kestrovane.Media

// The shown video: its poster until the first frame, the player's picture, and the centre play mark.
// A tap plays or pauses.
Item {
    id: view

    property string url
    property bool muted: false
    readonly property MediaPlayer player: null

    VideoPoster {
        anchors.fill: parent
        url: view.url
        fit: VideoPosterItem.Contain
        visible: view.player === null || !view.player.firstFrameDrawn
    }
    Rectangle {
        anchors.centerIn: parent
        width: 66; height: 66; radius: 33
        color: MediaColors.black
        opacity: 0.5
    }
    AppIcon { anchors.centerIn: parent; name: "play"; size: 42; color: MediaColors.ink }
}
