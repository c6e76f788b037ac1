import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Chat

// "Tin nhắn đã được thu hồi".
Row {
    id: body
    readonly property BubbleBodyLoader host: parent as BubbleBodyLoader
    readonly property color faded: AppTheme.alpha(host ? host.textColor : AppTheme.textPrimary, 0.6)

    objectName: "recalledBody"
    leftPadding: 10
    rightPadding: 10
    topPadding: 4
    bottomPadding: 2
    spacing: 6
    AppIcon { name: "no-entry"; size: 15; color: body.faded; anchors.verticalCenter: parent.verticalCenter }
    Text {
        text: "Tin nhắn đã được thu hồi"
        textFormat: Text.PlainText
        font.family: AppTheme.fontFamily
        font.pixelSize: AppTheme.bodyLarge.size
        font.italic: true
        color: body.faded
    }
}
