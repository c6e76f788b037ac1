import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Chat

// Over a framed bubble: the sender's name over a picture or sticker, and the forwarded line. Loaded
// by FramedBubble only for the rows that show one; it reads the frame through its loader.
Column {
    id: header
    readonly property FramedBubble frame: parent ? parent.parent as FramedBubble : null
    readonly property MessageRow row: frame ? frame.row : null
    readonly property bool isMine: row !== null && row.isMine

    Text {
        visible: header.frame !== null && header.frame.outsideName
        x: 8 + 44
        topPadding: 2
        bottomPadding: 2
        text: header.row ? header.row.message.sender.displayName : ""
        textFormat: Text.PlainText
        font.family: AppTheme.fontFamily
        font.pixelSize: AppTheme.scaled(12)
        font.bold: true
        color: header.row ? header.row.senderColor : AppTheme.textPrimary
    }
    Row {
        objectName: "forwardedHeader"
        visible: header.row !== null && header.row.forwarded
        x: header.isMine ? parent.width - 14 - 2 - width : 8 + 40
        spacing: 4
        bottomPadding: 2
        AppIcon { name: "forwarded"; size: 11; color: AppTheme.onSurfaceVariant; anchors.verticalCenter: parent.verticalCenter }
        Text {
            text: header.isMine ? "Bạn đã chuyển tiếp một tin nhắn" : "Tin nhắn được chuyển tiếp"
            textFormat: Text.PlainText
            font.family: AppTheme.fontFamily
            font.pixelSize: AppTheme.bodySmall.size
            font.italic: true
            color: AppTheme.onSurfaceVariant
        }
    }
}
