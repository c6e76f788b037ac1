import QtQuick
import QtQuick.Layouts
import Kestrovane.Theme
import Kestrovane.Widgets

// A member's details for an administrator: avatar, name and role, the sign-in e-mail as far as it is
// known, and a password field that never holds the password.
AppDialog {
    id: detail

    property string displayName
    property string avatarUrl
    property string rolePill
    property string email

    objectName: "memberDetailDialog"
    width: Math.min(400, (parent ? parent.width : 480) - 48)

    content: ColumnLayout {
        spacing: 12
        ImageViewer { id: viewer }
        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            width: 84
            height: 84
            radius: 42
            color: AppTheme.surface
            border.width: 3
            border.color: AppTokens.brandTint
            MouseArea {
                anchors.fill: parent
                enabled: detail.avatarUrl !== ""
                onClicked: { viewer.source = detail.avatarUrl; viewer.open() }
            }
            UserAvatar {
                anchors.centerIn: parent
                radius: 38
                imageUrl: detail.avatarUrl
                displayName: detail.displayName
            }
        }
        AppText {
            objectName: "memberDetailName"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            role: AppTheme.titleMedium
            font.weight: Font.Bold
            elide: Text.ElideRight
            text: detail.displayName
        }
        RolePill { Layout.alignment: Qt.AlignHCenter; text: detail.rolePill }
        StyledField {
            objectName: "memberDetailEmail"
            Layout.fillWidth: true
            label: "Email"
            icon: "at"
            readOnly: true
            text: detail.email
        }
        StyledField {
            objectName: "memberDetailPassword"
            Layout.fillWidth: true
            label: "Mật khẩu hiện tại"
            icon: "no-entry"
            readOnly: true
            text: "••••••••"
        }
    }

    AppDialogButton {
        objectName: "memberDetailClose"
        kind: "primary"
        text: "Đóng"
        onClicked: detail.close()
    }
}
