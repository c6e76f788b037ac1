import QtQuick
import Kestrovane.Views
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Auth

// One person on the HR admin page: avatar with a green (online) or grey dot, name, the "Đã khoá" and
// "Admin" tags, the status line, and the account menu. The row itself does nothing on a tap.
Rectangle {
    id: tile

    required property string userId
    required property profile person
    required property string displayName
    required property string avatarUrl
    required property bool online
    required property string statusText
    required property bool locked
    required property bool isAdmin
    required property bool isSelf

    objectName: "staffTile_" + userId
    height: 64
    radius: 12
    color: AppTheme.surface
    border.width: 1
    border.color: AppTheme.border

    UserAvatar {
        id: avatar
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        radius: 20
        imageUrl: tile.avatarUrl
        displayName: tile.displayName
        Rectangle {
            objectName: "staffDot"
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            width: 12
            height: 12
            radius: 6
            color: tile.online ? AppTheme.brand : AppTheme.textFaint
            border.width: 2
            border.color: AppTheme.surface
        }
    }
    Column {
        anchors.left: avatar.right
        anchors.leftMargin: 12
        anchors.right: menu.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 3
        AppText {
            objectName: "staffName"
            width: parent.width
            role: AppTheme.bodyLarge
            font.weight: Font.DemiBold
            elide: Text.ElideRight
            text: tile.displayName
        }
        Row {
            width: parent.width
            spacing: 6
            RolePill { objectName: "staffLocked"; tone: "locked"; text: tile.locked ? "Đã khoá" : "" }
            RolePill { objectName: "staffAdmin"; tone: "admin"; text: tile.isAdmin ? "Admin" : "" }
            AppText {
                objectName: "staffStatus"
                width: parent.width - x
                role: AppTheme.bodySmall
                color: tile.online ? AppTheme.brand : AppTheme.textSecondary
                elide: Text.ElideRight
                maximumLineCount: 1
                text: tile.statusText
            }
        }
    }
    AccountActionMenu {
        id: menu
        anchors.right: parent.right
        anchors.rightMargin: 6
        anchors.verticalCenter: parent.verticalCenter
        person: tile.person
        ownRow: tile.isSelf
    }
}
