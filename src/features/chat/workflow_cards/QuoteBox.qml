import QtQuick
import Kestrovane.Theme
import Kestrovane.Chat

// A reason in quotes, on a tint of the card's quote colour.
Rectangle {
    id: box

    property WorkflowCard card

    height: quoteText.implicitHeight + 20
    radius: 12
    color: card ? AppTheme.alpha(card.quoteColor, card.tintAlpha) : AppTheme.surface

    Text {
        id: quoteText
        objectName: "cardQuote"
        x: 12
        y: 10
        width: box.width - 24
        text: box.card ? "“" + box.card.quote + "”" : ""
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.family: AppTheme.fontFamily
        font.pixelSize: AppTheme.scaled(13)
        font.italic: true
        color: box.card ? box.card.headlineColor : AppTheme.textPrimary
    }
}
