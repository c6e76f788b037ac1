import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets

// A section label of the task form: an icon and the text upper-cased, small, semi-bold and spaced.
Row {
    id: label

    property string icon
    property string text

    spacing: 6
    AppIcon {
        anchors.verticalCenter: parent.verticalCenter
        name: label.icon
        size: 14
        color: AppTheme.textSecondary
    }
    AppText {
        anchors.verticalCenter: parent.verticalCenter
        role: AppTheme.labelMedium
        font.pixelSize: AppTheme.labelMedium.size
        font.weight: Font.DemiBold
        font.letterSpacing: 0.8
        color: AppTheme.textSecondary
        text: label.text.toUpperCase()
    }
}
