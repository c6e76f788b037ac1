import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Chat

// A status sticker: its emoji in a tile and its label, in the sticker's colour, then the footer.
Rectangle {
    id: sticker
    readonly property FramedBubble frame: parent ? parent.parent as FramedBubble : null
    readonly property MessageRow row: frame ? frame.row : null
    readonly property var info: row && row.sticker.emoji !== undefined ? row.sticker : null
    readonly property string tone: info ? info.color : "#ff0e9f5d"

    objectName: "stickerBubble"
    width: Math.min(260, Math.max(topPart.implicitWidth, footer.implicitWidth))
    height: topPart.height + footer.height
    radius: 18
    color: ChatColors.stickerBackground(tone)
    border.width: 1
    border.color: ChatColors.stickerBorder(tone)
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
            color: ChatColors.stickerTile(sticker.tone)
            EmojiGlyph { anchors.centerIn: parent; emoji: sticker.info ? sticker.info.emoji : ""; size: 22 }
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: sticker.info ? sticker.info.label : ""
            textFormat: Text.PlainText
            font.family: AppTheme.fontFamily
            font.pixelSize: AppTheme.scaled(16)
            font.weight: Font.Bold
            font.letterSpacing: 0.1
            color: sticker.info ? (AppTheme.dark ? sticker.info.labelOnDark : sticker.info.labelOnLight) : AppTheme.textPrimary
        }
    }
    BubbleFooter {
        id: footer
        y: topPart.height
        width: sticker.width
        row: sticker.row
        color: ChatColors.alertFooter
    }
}
