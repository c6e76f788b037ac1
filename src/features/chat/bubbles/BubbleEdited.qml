import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Chat

// "đã chỉnh sửa" under an edited message; a tap shows its history. Loaded only for edited messages;
// it reads the row through its loader (RowPartLoader).
Row {
    id: edited
    readonly property MessageRow row: parent ? (parent as RowPartLoader).row : null
    readonly property color textColor: row === null ? AppTheme.textPrimary : row.ownStyle ? ChatColors.ownText : ChatColors.otherText

    objectName: "editedLabel"
    spacing: 4
    bottomPadding: 4
    AppIcon { name: "edit"; size: 10; color: AppTheme.alpha(edited.textColor, 0.45); anchors.verticalCenter: parent.verticalCenter }
    Text {
        text: "đã chỉnh sửa"
        textFormat: Text.PlainText
        font.family: AppTheme.fontFamily
        font.pixelSize: AppTheme.scaled(11)
        font.italic: true
        font.underline: true
        color: AppTheme.alpha(edited.textColor, 0.5)
        TapHandler { onTapped: edited.row.actions.editedTapped(edited.row.message) }
    }
}
