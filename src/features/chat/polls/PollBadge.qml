import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Chat

// A small rounded pill with an optional icon: green, or grey when muted.
Rectangle {
    id: badge

    property string label
    property string iconName: ""
    property bool muted: false
    readonly property color ink: muted ? AppTheme.textSecondary : PollColors.green

    implicitWidth: row.implicitWidth + 16
    implicitHeight: 22
    radius: 11
    color: AppTheme.alpha(ink, 0.12)

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 4
        AppIcon {
            visible: badge.iconName !== ""
            name: badge.iconName
            size: 12
            color: badge.ink
            anchors.verticalCenter: parent.verticalCenter
        }
        AppText {
            text: badge.label
            role: AppTheme.labelSmall
            font.weight: Font.DemiBold
            color: badge.ink
            anchors.verticalCenter: parent.verticalCenter
        }
    }
}
