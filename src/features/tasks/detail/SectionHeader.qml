import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets

// The header of the activity log and the narrow comment list: an icon and a bold title.
Row {
    id: header
    property string icon
    property string title
    spacing: 8
    AppIcon { name: header.icon; size: 20; color: AppTheme.textSecondary; anchors.verticalCenter: parent.verticalCenter }
    AppText {
        anchors.verticalCenter: parent.verticalCenter
        role: AppTheme.titleMedium
        font.weight: Font.Bold
        text: header.title
    }
}
