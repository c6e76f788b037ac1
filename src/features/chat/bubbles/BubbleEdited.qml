import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Chat

// "đã chỉnh sửa" under an edited message; a tap shows its history. BubbleBox loads it only for
// edited messages.
Row {
    id: edited
    readonly property BubbleBox box: parent ? parent.parent as BubbleBox : null
    readonly property color textColor: box !== null ? box.textColor : AppTheme.textPrimary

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
        TapHandler { onTapped: edited.box.row.actions.editedTapped(edited.box.message) }
    }
}
