import QtQuick
import Kestrovane.Views
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Media
import Kestrovane.Viewers

// "/video-player": one chat video over the whole window (its route's extra: url, fileName, fileSize; or
// its query: url, name, size).
// Controls hide 3 s into playback; Space plays or pauses, the arrows seek 5 s, Escape or a drag down
// closes it.
Item {
    id: page

    objectName: "videoPlayerPage"
    property AppRouter router
    property var routeArgs: ({})
    property var routeExtra
    // The extra a push hands over, else the location's query ("/video-player?url=…&name=…&size=…").
    readonly property var source: routeExtra ? routeExtra
        : ({ url: routeArgs.url, fileName: routeArgs.name, fileSize: routeArgs.size })
    readonly property VideoPlayerState state: videoState
    readonly property real dragFraction: Math.min(1, Math.abs(videoState.dragOffset) / (0.5 * Math.max(1, height)))

    focus: true
    opacity: 0
    scale: 0.96
    Component.onCompleted: { opacity = 1; scale = 1; forceActiveFocus() }
    Behavior on opacity { NumberAnimation { duration: 220; easing.type: Easing.OutCubic } }
    Behavior on scale { NumberAnimation { duration: 220; easing.type: Easing.OutCubic } }

    function close() {
        if (page.router && page.router.canPop)
            page.router.pop()
    }

    VideoPlayerState {
        id: videoState
        url: page.source.url ? String(page.source.url) : ""
        fileName: page.source.fileName ? String(page.source.fileName) : ""
        fileSize: page.source.fileSize ? Number(page.source.fileSize) : 0
        player: surface.player
        onCloseRequested: page.close()
        onReported: message => ToastController.showAppAuto(message)
    }

    Keys.onPressed: event => {
        if (event.key === Qt.Key_Escape) {
            page.close()
        } else if (event.key === Qt.Key_Space) {
            videoState.togglePlayPause()
        } else if (event.key === Qt.Key_Left) {
            videoState.seekBy(-5000)
        } else if (event.key === Qt.Key_Right) {
            videoState.seekBy(5000)
        } else {
            return
        }
        event.accepted = true
    }

    Rectangle {
        anchors.fill: parent
        color: MediaColors.black
        opacity: 1 - 0.85 * page.dragFraction
    }

    Item {
        id: videoArea
        width: page.width
        height: page.height
        y: videoState.dragOffset
        scale: 1 - 0.15 * page.dragFraction
        Behavior on y { enabled: !videoState.dragging; NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }
        MpvVideoSurface {
            id: surface
            objectName: "videoSurface"
            anchors.fill: parent
            source: videoState.url
            opacity: surface.player !== null && surface.player.firstFrameDrawn ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 180 } }
        }
    }

    TapHandler { onTapped: videoState.toggleControls() }
    DragHandler {
        target: null
        xAxis.enabled: false
        property real last: 0
        onActiveChanged: {
            if (active) {
                last = 0
                videoState.dragStart()
            } else {
                videoState.dragRelease(centroid.velocity.y)
            }
        }
        onTranslationChanged: {
            videoState.dragBy(translation.y - last)
            last = translation.y
        }
    }

    VideoControls {
        anchors.fill: parent
        state: videoState
        opacity: videoState.controlsVisible && Math.abs(videoState.dragOffset) <= 1 ? 1 : 0
        enabled: opacity > 0
        Behavior on opacity { NumberAnimation { duration: 200 } }
        onCloseClicked: page.close()
    }

    Item {
        objectName: "centerPlay"
        anchors.centerIn: parent
        width: 64
        height: 64
        visible: Math.abs(videoState.dragOffset) <= 1
        readonly property MediaPlayer player: surface.player
        readonly property bool waiting: player === null || !player.firstFrameDrawn || player.buffering
        LoadingView { anchors.centerIn: parent; visible: parent.waiting }
        Rectangle {
            anchors.fill: parent
            radius: 32
            color: MediaColors.black
            opacity: 0.5
            visible: !parent.waiting && !parent.player.playing
        }
        AppIcon {
            anchors.centerIn: parent
            visible: !parent.waiting && !parent.player.playing
            name: parent.player && parent.player.completed ? "replay" : "play"
            size: parent.player && parent.player.completed ? 34 : 40
            color: MediaColors.ink
        }
        MouseArea {
            anchors.fill: parent
            enabled: !parent.waiting && !parent.player.playing
            onClicked: videoState.togglePlayPause()
        }
    }
}
