import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets

// A red error icon and a red message under a field.
Row {
    id: line

    property string message

    spacing: 6
    AppIcon { name: "error"; size: 16; color: AppTheme.danger }
    AppText {
        objectName: "leaveErrorText"
        width: line.width - 22
        text: line.message
        color: AppTheme.danger
        role: AppTheme.labelSmall
        wrapMode: Text.Wrap
    }
}
