import QtQuick
import Kestrovane.Views
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Auth

// One account in "Quản lý thành viên": avatar, name, role pill and lock chip; for an administrator
// viewer also the sign-in e-mail, the account menu and the detail dialog on a tap (never for a bot).
// A locked account is dimmed and still opens its details.
Item {
    id: row

    required property int index
    required property string userId
    required property profile person
    required property string displayName
    required property string avatarUrl
    required property string rolePill
    required property bool locked
    required property bool isBot
    required property bool isSelf
    required property string email
    property bool viewerIsAdmin: false
    readonly property bool tappable: viewerIsAdmin && !isBot
    signal openDetails()

    objectName: "memberRow_" + userId
    height: 64

    Rectangle {
        visible: row.index > 0
        x: 68
        width: parent.width - 68
        height: 1
        color: AppTheme.divider
    }
    Item {
        anchors.fill: parent
        opacity: row.locked ? 0.45 : 1

        MouseArea {
            anchors.fill: parent
            enabled: row.tappable
            cursorShape: row.tappable ? Qt.PointingHandCursor : Qt.ArrowCursor
            onClicked: row.openDetails()
        }
        UserAvatar {
            id: avatar
            x: 16
            anchors.verticalCenter: parent.verticalCenter
            radius: 20
            imageUrl: row.avatarUrl
            displayName: row.displayName
        }
        Column {
            anchors.left: avatar.right
            anchors.leftMargin: 12
            anchors.right: menu.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            Row {
                width: parent.width
                spacing: 6
                AppText {
                    objectName: "memberName"
                    width: Math.min(implicitWidth, parent.width - pill.width - lockChip.width - 12)
                    anchors.verticalCenter: parent.verticalCenter
                    role: AppTheme.bodyLarge
                    font.weight: Font.Bold
                    elide: Text.ElideRight
                    text: row.displayName
                }
                RolePill { id: pill; objectName: "memberRolePill"; anchors.verticalCenter: parent.verticalCenter; text: row.rolePill }
                RolePill {
                    id: lockChip
                    objectName: "memberLocked"
                    anchors.verticalCenter: parent.verticalCenter
                    tone: "danger"
                    text: row.locked ? "Đã khoá" : ""
                }
            }
            AppText {
                objectName: "memberEmail"
                visible: row.viewerIsAdmin && row.email !== ""
                width: parent.width
                role: AppTheme.bodySmall
                color: AppTheme.textSecondary
                elide: Text.ElideRight
                text: row.email
            }
        }
        AccountActionMenu {
            id: menu
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            visible: row.viewerIsAdmin && !row.isBot
            width: visible ? implicitWidth : 0
            person: row.person
            ownRow: row.isSelf
        }
        FocusableArea {
            anchors.fill: parent
            visible: row.tappable
            radius: 6
            name: row.displayName
            onActivated: row.openDetails()
        }
    }
}
