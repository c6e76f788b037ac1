import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Topics

// Above the composer: "Đang sửa bình luận" while editing, else "Đang trả lời <name>" while answering.
Column {
    id: banners

    property TopicThread thread

    Rectangle {
        objectName: "editingBanner"
        width: banners.width
        visible: banners.thread !== null && banners.thread.editing
        height: visible ? 52 : 0
        color: AppTheme.alpha(AppTheme.brand, AppTheme.dark ? 0.12 : 0.06)
        AppIcon { id: pencil; x: 12; anchors.verticalCenter: parent.verticalCenter; name: "pencil"; size: 16; color: AppTheme.brand }
        Column {
            anchors.left: pencil.right
            anchors.leftMargin: 10
            anchors.right: cancelEdit.left
            anchors.verticalCenter: parent.verticalCenter
            Text {
                text: "Đang sửa bình luận"
                textFormat: Text.PlainText
                font.family: AppTheme.fontFamily
                font.pixelSize: AppTheme.scaled(12)
                font.bold: true
                color: AppTheme.brand
            }
            Text {
                width: parent.width
                visible: text !== ""
                text: banners.thread ? banners.thread.editingPreview : ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.family: AppTheme.fontFamily
                font.pixelSize: AppTheme.bodySmall.size
                color: AppTheme.textSecondary
            }
        }
        TopicIconButton {
            id: cancelEdit
            anchors.right: parent.right
            anchors.rightMargin: 6
            anchors.verticalCenter: parent.verticalCenter
            icon: "close"
            tip: "Huỷ sửa"
            onActivated: if (banners.thread) banners.thread.cancelEdit()
        }
    }

    Rectangle {
        objectName: "replyingBanner"
        width: banners.width
        visible: banners.thread !== null && banners.thread.replying && !banners.thread.editing
        height: visible ? 52 : 0
        color: AppTheme.surfaceContainerHigh
        Rectangle { id: bar; x: 12; width: 3; height: 36; anchors.verticalCenter: parent.verticalCenter; color: AppTheme.brand }
        Column {
            anchors.left: bar.right
            anchors.leftMargin: 10
            anchors.right: cancelReply.left
            anchors.verticalCenter: parent.verticalCenter
            Text {
                width: parent.width
                text: "Đang trả lời " + (banners.thread ? banners.thread.replyingName : "")
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.family: AppTheme.fontFamily
                font.pixelSize: AppTheme.labelMedium.size
                font.weight: Font.DemiBold
                color: AppTheme.brand
            }
            Text {
                width: parent.width
                text: banners.thread ? banners.thread.replyingPreview : ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.family: AppTheme.fontFamily
                font.pixelSize: AppTheme.scaled(13)
                color: AppTheme.textSecondary
            }
        }
        TopicIconButton {
            id: cancelReply
            anchors.right: parent.right
            anchors.rightMargin: 6
            anchors.verticalCenter: parent.verticalCenter
            icon: "close"
            tip: "Bỏ trả lời"
            onActivated: if (banners.thread) banners.thread.cancelReply()
        }
    }
}
