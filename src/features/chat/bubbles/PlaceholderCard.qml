import QtQuick
import Kestrovane.Theme
import Kestrovane.Chat

// Posts, polls and workflow cards until their own views exist: a neutral card with the sender and the
// message's one-line preview, on the sender's side (polls and posts centred).
Item {
    id: card
    readonly property MessageBubble bubble: parent as MessageBubble
    readonly property MessageRow row: bubble ? bubble.row as MessageRow : null
    readonly property bool centred: row !== null && (row.isCard || row.bubbleLayout === BubbleDispatch.Poll)

    objectName: "placeholderCard"
    width: bubble ? bubble.width : 0
    height: box.height + (row && row.firstInRun ? 8 : 2) + 6

    Rectangle {
        id: box
        y: card.row && card.row.firstInRun ? 8 : 2
        x: card.centred ? (card.width - width) / 2 : card.row && card.row.isMine ? card.width - width - 14 : 40
        width: Math.min(card.centred ? 520 : 440, card.width - 54)
        height: column.height + 20
        radius: 14
        color: ChatColors.cardSurface
        border.width: 1
        border.color: AppTheme.alpha(AppTheme.outlineVariant, 0.6)
        TapHandler { enabled: card.row !== null && card.row.isCard; onTapped: card.row.actions.threadOpened(card.row.message) }

        Column {
            id: column
            x: 14
            y: 10
            width: parent.width - 28
            spacing: 4
            Text {
                width: parent.width
                text: card.row ? card.row.message.sender.displayName : ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.family: AppTheme.fontFamily
                font.pixelSize: AppTheme.scaled(12)
                font.bold: true
                color: card.row ? card.row.senderColor : AppTheme.textPrimary
            }
            LinkableText {
                width: parent.width
                content: card.row ? card.row.message.content : ""
                textColor: AppTheme.textPrimary
                actions: card.row ? card.row.actions : null
                row: card.row
            }
            Text {
                text: card.row ? card.row.timeText : ""
                textFormat: Text.PlainText
                font.family: AppTheme.fontFamily
                font.pixelSize: AppTheme.scaled(11)
                color: AppTheme.textSecondary
            }
        }
    }
}
