import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Chat

// An urgent alert: the bell tile, "Thông báo khẩn cấp" and who is asked, then the footer.
Rectangle {
    id: buzz
    readonly property FramedBubble frame: parent ? parent.parent as FramedBubble : null
    readonly property MessageRow row: frame ? frame.row : null

    objectName: "buzzBubble"
    width: Math.min(272, Math.max(topPart.implicitWidth, footer.implicitWidth))
    height: topPart.height + footer.height
    radius: 18
    color: ChatColors.buzzBackground
    border.width: 1
    border.color: ChatColors.buzzBorder
    clip: true

    Row {
        id: topPart
        leftPadding: 10
        topPadding: 10
        rightPadding: 16
        bottomPadding: 4
        spacing: 12
        Rectangle {
            width: 40
            height: 40
            radius: 12
            color: ChatColors.buzzTile
            AppIcon { anchors.centerIn: parent; name: "bell-alert"; size: 22; color: ChatColors.buzzLabel }
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            spacing: 1
            Text {
                text: "Thông báo khẩn cấp"
                textFormat: Text.PlainText
                font.family: AppTheme.fontFamily
                font.pixelSize: AppTheme.scaled(16)
                font.weight: Font.ExtraBold
                font.letterSpacing: 0.1
                color: ChatColors.buzzLabel
            }
            Text {
                text: buzz.row && buzz.row.isMine ? "Bạn đã hối trả lời gấp" : "Cần bạn trả lời gấp"
                textFormat: Text.PlainText
                font.family: AppTheme.fontFamily
                font.pixelSize: AppTheme.scaled(13)
                font.weight: Font.Medium
                color: AppTheme.alpha(ChatColors.alertFooter, 0.7)
            }
        }
    }
    BubbleFooter {
        id: footer
        y: topPart.height
        width: buzz.width
        row: buzz.row
        color: ChatColors.alertFooter
    }
}
