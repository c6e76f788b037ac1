import QtQuick
import Kestrovane.Theme
import Kestrovane.Chat

// The sender's name at the top of the first bubble of others' run. Loaded by BubbleBox only for
// those bubbles; it reads the box through its loader.
Text {
    id: name
    readonly property BubbleBox box: parent ? parent.parent as BubbleBox : null

    objectName: "bubbleSenderName"
    topPadding: 6
    text: box && box.message ? box.message.sender.displayName : ""
    textFormat: Text.PlainText
    elide: Text.ElideRight
    font.family: AppTheme.fontFamily
    font.pixelSize: AppTheme.scaled(12)
    font.bold: true
    color: box && box.row ? box.row.senderColor : ChatColors.otherText
}
