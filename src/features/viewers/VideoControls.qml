import QtQuick
import Kestrovane.Views
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Media
import Kestrovane.Viewers

// The video page's controls over darkening gradients: close, the name and size, mute, download
// ("Tải xuống", a ring while it runs), and the seek bar.
Item {
    id: controls

    property VideoPlayerState state
    signal closeClicked()

    objectName: "videoControls"

    Rectangle {
        width: parent.width
        height: 96
        gradient: Gradient {
            GradientStop { position: 0; color: AppTheme.alpha(MediaColors.black, 0.6) }
            GradientStop { position: 1; color: AppTheme.alpha(MediaColors.black, 0) }
        }
    }
    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 110
        gradient: Gradient {
            GradientStop { position: 0; color: AppTheme.alpha(MediaColors.black, 0) }
            GradientStop { position: 1; color: AppTheme.alpha(MediaColors.black, 0.6) }
        }
    }

    Item {
        id: topPart
        width: parent.width
        height: 56
        ViewerButton {
            id: close
            objectName: "videoClose"
            anchors.left: parent.left
            anchors.leftMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            icon: "close"
            tip: "Đóng"
            onClicked: controls.closeClicked()
        }
        Column {
            anchors.left: close.right
            anchors.leftMargin: 8
            anchors.right: actions.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            AppText {
                objectName: "videoFileName"
                width: parent.width
                text: controls.state ? controls.state.fileName : ""
                textFormat: Text.PlainText
                color: MediaColors.ink
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            AppText {
                objectName: "videoFileSize"
                visible: text !== ""
                text: controls.state ? controls.state.sizeText : ""
                color: MediaColors.ink
                opacity: 0.7
                font.pixelSize: AppTheme.bodySmall.size
            }
        }
        Row {
            id: actions
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4
            ViewerButton {
                objectName: "videoMute"
                icon: controls.state && controls.state.muted ? "volume-off" : "volume-high"
                tip: controls.state && controls.state.muted ? "Bật tiếng" : "Tắt tiếng"
                onClicked: controls.state.toggleMute()
            }
            Item {
                width: 40
                height: 40
                LoadingView { anchors.centerIn: parent; visible: controls.state !== null && controls.state.saving; scale: 0.5 }
                ViewerButton {
                    objectName: "videoDownload"
                    anchors.fill: parent
                    visible: controls.state !== null && !controls.state.saving
                    icon: "tray-arrow-down"
                    tip: "Tải xuống"
                    onClicked: controls.state.save()
                }
            }
        }
    }

    VideoSeekBar {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        anchors.bottomMargin: 16
        player: controls.state ? controls.state.player : null
        onSeekStarted: controls.state.cancelHide()
        onSeekEnded: controls.state.scheduleHide()
    }
}
