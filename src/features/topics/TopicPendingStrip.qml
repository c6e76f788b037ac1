pragma ComponentBehavior: Bound
import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Topics

// The files waiting to be sent: pictures as 72 × 72 thumbnails, other files as tiles with their icon
// and name; each with its remove button ("Bỏ file"), disabled while sending.
ListView {
    id: strip

    property TopicThread thread

    objectName: "topicPendingStrip"
    orientation: ListView.Horizontal
    spacing: 8
    height: count > 0 ? 84 : 0
    visible: count > 0
    clip: true
    leftMargin: 12
    rightMargin: 12
    topMargin: 8
    model: thread ? thread.pending : null

    delegate: Item {
        id: tile
        required property topicPendingView attachment
        required property int index
        width: 72
        height: 72

        Rectangle {
            anchors.fill: parent
            radius: 12
            color: AppTheme.surfaceContainerLow
            border.width: tile.attachment.isImage ? 0 : 1
            border.color: AppTheme.divider
            Column {
                visible: !tile.attachment.isImage
                anchors.centerIn: parent
                width: parent.width - 8
                spacing: 2
                AppIcon { anchors.horizontalCenter: parent.horizontalCenter; name: tile.attachment.icon; size: 24; color: AppTheme.brand }
                Text {
                    width: parent.width
                    text: tile.attachment.name
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WrapAnywhere
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    font.family: AppTheme.fontFamily
                    font.pixelSize: AppTheme.scaled(9)
                    color: AppTheme.textPrimary
                }
            }
        }
        Image {
            anchors.fill: parent
            visible: tile.attachment.isImage
            source: tile.attachment.isImage ? "image://kvtopicpending/" + tile.attachment.key : ""
            sourceSize.width: 144
            sourceSize.height: 144
            fillMode: Image.PreserveAspectCrop
            asynchronous: true
        }
        TopicIconButton {
            objectName: "removePending"
            anchors.right: parent.right
            anchors.top: parent.top
            width: 24
            height: 24
            iconSize: 14
            icon: "close"
            tip: "Bỏ file"
            enabled: strip.thread !== null && !strip.thread.sending
            onActivated: if (strip.thread) strip.thread.removePending(tile.index)
        }
    }
}
