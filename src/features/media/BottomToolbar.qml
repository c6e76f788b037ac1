import QtQuick
import Kestrovane.Views
import QtQuick.Controls.Basic
import Kestrovane.Widgets
import Kestrovane.Media
import Kestrovane.Theme

// The toolbar under the shown item: sender and time on the left, the item's actions in the middle, the
// rail switch and the options menu on the right.
Rectangle {
    id: toolbar

    property MediaViewerState viewer
    property MediaPlayer player
    property var item: ({})
    readonly property bool isVideo: item.isVideo === true
    signal forward()
    signal download()
    signal copy()
    signal share()
    signal muteToggled()

    height: 64
    color: MediaColors.bar

    Rectangle { anchors { left: parent.left; right: parent.right; top: parent.top } height: 1; color: MediaColors.ink; opacity: 0.1 }

    Row {
        id: sender
        anchors { left: parent.left; leftMargin: 14; verticalCenter: parent.verticalCenter }
        width: Math.max(0, (toolbar.width - actionsRow.width) / 2 - 14)
        spacing: 10
        clip: true
        UserAvatar {
            radius: 18
            imageUrl: toolbar.item.senderAvatarUrl ?? ""
            displayName: toolbar.item.senderName ?? ""
            plainLoader: true
            anchors.verticalCenter: parent.verticalCenter
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: sender.width - 46
            Text {
                objectName: "senderName"
                width: parent.width
                text: toolbar.item.senderName ?? ""
                textFormat: Text.PlainText
                color: MediaColors.ink
                font.pixelSize: AppTheme.scaled(14)
                font.bold: true
                elide: Text.ElideRight
            }
            Text {
                objectName: "timeLabel"
                width: parent.width
                text: toolbar.viewer && toolbar.item.createdAt ? toolbar.viewer.timeLabel(toolbar.item.createdAt) : ""
                textFormat: Text.PlainText
                color: MediaColors.ink
                opacity: 0.55
                font.pixelSize: AppTheme.bodySmall.size
                elide: Text.ElideRight
            }
        }
    }

    Row {
        id: actionsRow
        anchors.centerIn: parent
        ToolButton {
            objectName: "playButton"
            visible: toolbar.player !== null
            icon: toolbar.player && toolbar.player.playing ? "pause" : "play"
            tip: toolbar.player && toolbar.player.playing ? "Tạm dừng (Space)" : "Phát (Space)"
            onClicked: if (toolbar.player) toolbar.player.togglePlay()
        }
        ToolButton {
            objectName: "muteButton"
            visible: toolbar.player !== null
            icon: toolbar.viewer && toolbar.viewer.muted ? "volume-off" : "volume-high"
            tip: toolbar.viewer && toolbar.viewer.muted ? "Bật tiếng" : "Tắt tiếng"
            onClicked: { toolbar.viewer.toggleMute(); toolbar.muteToggled() }
        }
        Item {
            visible: toolbar.player !== null
            width: 17; height: 40
            Rectangle { anchors.centerIn: parent; width: 1; height: 20; color: MediaColors.ink; opacity: 0.12 }
        }
        ToolButton { objectName: "forwardButton"; icon: "arrow-right"; tip: "Chuyển tiếp"; onClicked: toolbar.forward() }
        ToolButton { objectName: "downloadButton"; icon: "tray-arrow-down"; tip: "Tải xuống"; onClicked: toolbar.download() }
        ToolButton { objectName: "copyButton"; visible: !toolbar.isVideo; icon: "content-copy"; tip: "Sao chép ảnh"; onClicked: toolbar.copy() }
        ToolButton { objectName: "rotateButton"; visible: !toolbar.isVideo; icon: "rotate-right"; tip: "Xoay"; onClicked: toolbar.viewer.rotate() }
        ToolButton { visible: !toolbar.isVideo; icon: "zoom-out"; tip: "Thu nhỏ"; onClicked: toolbar.viewer.zoomBy(1 / 1.3) }
        ToolButton { visible: !toolbar.isVideo; icon: "zoom-in"; tip: "Phóng to"; onClicked: toolbar.viewer.zoomBy(1.3) }
    }

    Row {
        anchors { right: parent.right; rightMargin: 14; verticalCenter: parent.verticalCenter }
        ToolButton {
            objectName: "railSwitch"
            icon: "view-column"
            highlighted: toolbar.viewer !== null && toolbar.viewer.railShown
            tip: highlighted ? "Ẩn dải thu nhỏ" : "Hiện dải thu nhỏ"
            onClicked: toolbar.viewer.toggleRail()
        }
        ToolButton {
            id: options
            icon: "dots-horizontal"
            tip: "Tùy chọn"
            onClicked: optionsMenu.popup(options, 0, -optionsMenu.height)
        }
    }

    MediaMenu {
        id: optionsMenu
        shareOnly: true
        onShare: toolbar.share()
    }
}
