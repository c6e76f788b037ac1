import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kestrovane.Theme
import Kestrovane.Widgets

// One saved account in the login page's drop-down: avatar, name (or identifier), the identifier
// with a note when no password is saved, and an × to forget it.
ItemDelegate {
    id: row

    required property string userId
    required property string identifier
    required property string displayName
    required property string avatarUrl
    required property bool hasPassword

    readonly property string shownName: displayName !== "" ? displayName : identifier

    signal forgetRequested()

    objectName: "savedAccountRow"

    implicitHeight: 58
    padding: 0
    leftPadding: 12
    rightPadding: 6
    hoverEnabled: true

    background: Rectangle {
        color: row.down ? AppTheme.alpha(AppTheme.brand, 0.12)
             : row.hovered ? AppTheme.alpha(AppTheme.brand, 0.07) : "transparent"
    }

    contentItem: RowLayout {
        spacing: 12

        UserAvatar {
            displayName: row.shownName
            imageUrl: row.avatarUrl
            radius: 18
            tapAction: function () { row.clicked() }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            AppText {
                objectName: "savedAccountName"
                Layout.fillWidth: true
                role: AppTheme.titleSmall
                color: AppTheme.textPrimary
                text: row.shownName
                elide: Text.ElideRight
            }
            AppText {
                objectName: "savedAccountDetail"
                Layout.fillWidth: true
                role: AppTheme.bodySmall
                color: AppTheme.textSecondary
                text: row.identifier + (row.hasPassword ? "" : " · cần nhập lại mật khẩu")
                elide: Text.ElideRight
            }
        }

        ToolButton {
            objectName: "forgetAccountButton"
            implicitWidth: 34
            implicitHeight: 34
            hoverEnabled: true
            AppToolTip {
                visible: (parent as ToolButton)?.hovered ?? false
                text: "Quên tài khoản này"
                delay: 400
            }
            contentItem: AuthIcon { name: "close"; size: 18; color: AppTheme.textSecondary }
            background: Rectangle {
                radius: 17
                color: (parent as ToolButton).hovered ? AppTheme.alpha(AppTheme.textPrimary, 0.08) : "transparent"
            }
            onClicked: row.forgetRequested()
        }
    }
}
