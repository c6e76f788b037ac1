import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets

// The person at the start of a picker row (calendar, duty and leave pickers): a circle of radius 18
// inside a 1.6-pixel ring, solid green when selected; the avatar picture, or the initials in bold green
// on a faint green disc when there is none ("?" for a blank name).
Item {
    id: avatar

    property string displayName
    property string avatarUrl
    property bool selected: false

    implicitWidth: 40
    implicitHeight: 40

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: "transparent"
        border.width: 1.6
        border.color: avatar.selected ? AppTheme.brand : AppTheme.alpha(AppTheme.brand, 0.25)
    }
    Rectangle {
        objectName: "pickerAvatarInitials"
        anchors.centerIn: parent
        width: 36
        height: 36
        radius: 18
        visible: avatar.avatarUrl === ""
        color: AppTheme.alpha(AppTheme.brand, 0.12)
        Text {
            anchors.centerIn: parent
            text: Kit.avatarInitials(avatar.displayName)
            textFormat: Text.PlainText
            color: AppTheme.brand
            font.family: AppTheme.fontFamily
            font.pixelSize: 14 // fixed: avatar initials, sized with the avatar
            font.weight: Font.Bold
        }
    }
    UserAvatar {
        anchors.centerIn: parent
        visible: avatar.avatarUrl !== ""
        radius: 18
        imageUrl: avatar.avatarUrl
        displayName: avatar.displayName
        tapAction: function () {}
    }
}
