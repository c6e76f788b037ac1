import QtQuick
import Kestrovane.Theme
import Kestrovane.Chat

// The quote of a reply inside its bubble box. BubbleBox loads it only for replies: every item a row
// keeps is visited each time the list moves.
ReplyQuote {
    id: bubbleQuote
    readonly property BubbleBox box: parent ? parent.parent as BubbleBox : null

    message: box !== null ? box.message : null
    ownStyle: box !== null && box.ownStyle
    textColor: box !== null ? box.textColor : AppTheme.textPrimary
    onTapped: bubbleQuote.box.row.actions.replyQuoteTapped(bubbleQuote.box.message.replyInfo.id)
}
