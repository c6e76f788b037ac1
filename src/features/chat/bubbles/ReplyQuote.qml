import QtQuick
import Kestrovane.Theme
import Kestrovane.Chat

// The quoted message above a reply: a bar, the quoted sender and a one-line preview. A tap jumps to it.
Item {
    id: quote

    property var message
    property bool ownStyle
    property color textColor

    signal tapped()

    objectName: "replyQuote"
    implicitWidth: Math.max(name.implicitWidth, preview.implicitWidth) + 12 + 11 + 12
    implicitHeight: column.height + 8 + 2
    height: implicitHeight

    Rectangle {
        x: 12
        y: 8
        width: 3
        height: column.height
        radius: 1.5
        color: quote.ownStyle ? AppTheme.alpha(ChatColors.onPill, 0.55) : ChatColors.accent
    }
    Column {
        id: column
        x: 12 + 11
        y: 8
        width: quote.width - x - 12
        Text {
            id: name
            width: parent.width
            text: quote.message && quote.message.hasReplyInfo ? quote.message.replyInfo.displayName : ""
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.family: AppTheme.fontFamily
            font.pixelSize: AppTheme.labelMedium.size
            font.weight: Font.DemiBold
            color: quote.textColor
        }
        Text {
            id: preview
            width: parent.width
            text: quote.message && quote.message.hasReplyInfo ? ChatText.preview(quote.message.replyInfo.content, quote.message.replyInfo.contentType) : ""
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font.family: AppTheme.fontFamily
            font.pixelSize: AppTheme.bodySmall.size
            color: AppTheme.alpha(quote.textColor, 0.65)
        }
    }
    TapHandler { onTapped: quote.tapped() }
}
