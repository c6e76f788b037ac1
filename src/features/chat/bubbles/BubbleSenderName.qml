import QtQuick
import Kestrovane.Theme
import Kestrovane.Chat

// The sender's name at the top of the first bubble of others' run. Loaded only for those bubbles; it
// reads the row through its loader (RowPartLoader).
Text {
    id: name
    readonly property MessageRow row: parent ? (parent as RowPartLoader).row : null

    objectName: "bubbleSenderName"
    topPadding: 6
    text: row !== null ? row.message.sender.displayName : ""
    textFormat: Text.PlainText
    elide: Text.ElideRight
    font.family: AppTheme.fontFamily
    font.pixelSize: AppTheme.scaled(12)
    font.bold: true
    color: row !== null ? row.senderColor : ChatColors.otherText
}
