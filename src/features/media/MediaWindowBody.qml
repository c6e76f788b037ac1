import QtQuick
import Kestrovane.Views
import Kestrovane.Widgets
import Kestrovane.Media

// Everything below the title bar: the shown item with its arrows, a video's seek bar, the toolbar and
// the thumbnail rail. Keys: Escape closes, Space plays or pauses a video, Left/Up and Right/Down move.
FocusScope {
    id: body

    property MediaWindowSession session
    readonly property var current: viewer.current
    readonly property bool isVideo: viewer.count > 0 && current.isVideo === true
    readonly property MediaPlayer player: videoLoader.item ? (videoLoader.item as VideoView).player : null
    // The shown video's key: its id (its place without one). Each key gets a player of its own, so the
    // next video starts at its beginning even at the same address, and its seek bar starts clean.
    readonly property string videoKey: !isVideo ? "" : current.id ? "id:" + current.id : "at:" + viewer.index

    function openMenu(x, y) {
        menu.isVideo = body.isVideo
        menu.popup(x, y)
    }
    function forward() {
        if (actions.canForward())
            forwardDialog.open()
    }

    MediaViewerState {
        id: viewer
        session: body.session
        onTogglePlayRequested: if (body.player) body.player.togglePlay()
        onRevealRequested: revealLater.restart()
    }
    // The rail scrolls after the frame that shows the new item.
    Timer { id: revealLater; interval: 0; onTriggered: rail.reveal() }
    MediaActions {
        id: actions
        session: body.session
        onReported: message => ToastController.showAppAuto(message)
    }

    onVideoKeyChanged: {
        videoLoader.active = false // the last video's player goes first
        videoLoader.active = videoKey !== ""
    }

    Keys.onPressed: event => { event.accepted = viewer.handleKey(event.key, event.isAutoRepeat, body.player !== null) }
    focus: true
    Component.onCompleted: {
        videoLoader.active = videoKey !== ""
        forceActiveFocus()
    }
    Connections {
        target: body.session
        function onPayloadChanged() { body.forceActiveFocus() }
    }

    LoadingView {
        objectName: "mediaEmpty"
        anchors.centerIn: parent
        visible: viewer.count === 0
        opacity: 0.54
    }

    Item {
        id: column
        visible: viewer.count > 0
        anchors { left: parent.left; top: parent.top; bottom: parent.bottom; right: rail.visible ? rail.left : parent.right }

        Item {
            id: center
            objectName: "mediaCenter"
            anchors { left: parent.left; right: parent.right; top: parent.top; bottom: seekStrip.visible ? seekStrip.top : toolbar.top }
            clip: true

            MediaImageView {
                anchors.fill: parent
                visible: !body.isVideo
                viewer: viewer
                url: body.isVideo ? "" : (body.current.url ?? "")
            }
            Loader {
                id: videoLoader
                anchors.fill: parent
                active: false
                source: "VideoView.qml"
                onLoaded: {
                    const view = item as VideoView
                    view.url = Qt.binding(() => body.isVideo ? body.current.url : "")
                    view.muted = Qt.binding(() => viewer.muted)
                }
            }
            MouseArea {
                anchors.fill: parent
                acceptedButtons: Qt.RightButton
                onReleased: mouse => body.openMenu(mouse.x, mouse.y)
            }
            Column {
                visible: viewer.count > 1
                anchors { right: parent.right; rightMargin: 14; verticalCenter: parent.verticalCenter }
                spacing: 14
                NavArrow {
                    objectName: "previousArrow"
                    icon: "chevron-up"
                    enabled: viewer.index > 0
                    onClicked: viewer.gotoIndex(viewer.index - 1)
                }
                NavArrow {
                    objectName: "nextArrow"
                    icon: "chevron-down"
                    enabled: viewer.index < viewer.count - 1
                    onClicked: viewer.gotoIndex(viewer.index + 1)
                }
            }
        }

        Rectangle {
            id: seekStrip
            anchors { left: parent.left; right: parent.right; bottom: toolbar.top }
            visible: body.player !== null
            height: visible ? seekBar.height + 10 : 0
            color: MediaColors.bar
            VideoSeekBar {
                id: seekBar
                anchors { left: parent.left; right: parent.right; bottom: parent.bottom; leftMargin: 16; rightMargin: 16 }
                player: body.player
            }
        }

        BottomToolbar {
            id: toolbar
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            viewer: viewer
            player: body.player
            item: body.current
            onForward: body.forward()
            onDownload: actions.download(viewer.index)
            onCopy: actions.copy(viewer.index)
            onShare: actions.share(viewer.index)
            onMuteToggled: if (body.player) body.player.setVolume(viewer.muted ? 0 : 100)
        }
    }

    ThumbnailRail {
        id: rail
        anchors { right: parent.right; top: parent.top; bottom: parent.bottom }
        visible: viewer.railShown && viewer.count > 0
        viewer: viewer
    }

    MediaMenu {
        id: menu
        objectName: "contextMenu"
        onForward: body.forward()
        onDownload: actions.download(viewer.index)
        onCopy: actions.copy(viewer.index)
        onShare: actions.share(viewer.index)
    }
    ForwardDialog {
        id: forwardDialog
        targets: body.session ? body.session.forwardTargets : []
        onChosen: index => actions.forwardTo(viewer.index, index)
    }
}
