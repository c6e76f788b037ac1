import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Chat

// "Tin nhắn được chuyển tiếp" over a forwarded message. FramedBubble loads it only for those rows.
Row {
    id: line
    readonly property FramedBubble frame: parent && parent.parent ? parent.parent.parent as FramedBubble : null
    readonly property bool isMine: frame !== null && frame.isMine

    objectName: "forwardedHeader"
    spacing: 4
    bottomPadding: 2
    AppIcon { name: "forwarded"; size: 11; color: AppTheme.onSurfaceVariant; anchors.verticalCenter: parent.verticalCenter }
    Text {
        text: line.isMine ? "Bạn đã chuyển tiếp một tin nhắn" : "Tin nhắn được chuyển tiếp"
        textFormat: Text.PlainText
        font.family: AppTheme.fontFamily
        font.pixelSize: AppTheme.bodySmall.size
        font.italic: true
        color: AppTheme.onSurfaceVariant
    }
}
