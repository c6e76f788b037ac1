import QtQuick
import Kestrovane.Calls

// One picture of the video layout: the own camera or shared screen, or a remote person's, drawn by the
// window's engine under this tile (a shared screen fits in a shade); where the video is off, the
// person's avatar. The name tag sits at the lower left; a remote screen that shows no picture gets the
// banner with "Làm mới".
Item {
    id: tile

    required property CallWindowViewModel view
    required property string key
    required property double uid
    required property bool local
    required property string name
    required property string avatarUrl
    required property string tag
    required property bool videoOff
    required property bool screen
    required property bool speaking
    required property bool stuck
    // The floating own picture over a single remote: a light outline.
    property bool framed: false
    // The rounded corners of a floating or grid tile (the engine's picture itself stays square).
    property real cornerRadius: 0
    // Where the stuck banner sits: 12 from the edges, but clear of the title block and the floating own
    // picture when this tile fills the window.
    property real bannerTopMargin: 12
    property real bannerRightMargin: 12
    // Another tile floats over this one: the slate behind a missing video is the window's (under the
    // engine's pictures), not this tile's.
    property bool underFloating: false

    clip: true

    RtcVideoView {
        // Drawn into only while the video is on.
        objectName: "tileVideo"
        anchors.fill: parent
        visible: !tile.videoOff
        engine: tile.videoOff ? null : tile.view.engine
        uid: tile.local ? 0 : tile.uid
        screen: tile.local && tile.screen
        fit: tile.screen
        radius: tile.cornerRadius
        channelId: tile.local ? "" : tile.view.channelName
        ownUid: tile.local ? 0 : tile.view.myUid
    }
    CallWindowVideoOff {
        anchors.fill: parent
        visible: tile.videoOff
        color: tile.underFloating ? "transparent" : CallColors.slate
        radius: tile.cornerRadius
        avatarUrl: tile.avatarUrl
        name: tile.name
    }
    CallParticipantTag {
        objectName: "participantTag"
        x: 8
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 8
        label: tile.tag
        speaking: tile.speaking
        screen: tile.screen
    }
    CallScreenShareStuckBanner {
        objectName: "stuckBanner"
        anchors { left: parent.left; right: parent.right; top: parent.top }
        anchors.leftMargin: 12
        anchors.rightMargin: tile.bannerRightMargin
        anchors.topMargin: tile.bannerTopMargin
        visible: tile.stuck
        onRetry: tile.view.retryScreenShare(tile.uid)
    }
    Rectangle {
        anchors.fill: parent
        visible: tile.framed
        color: "transparent"
        radius: 16
        border.width: 1.5
        border.color: Qt.rgba(1, 1, 1, 0.18)
    }
}
