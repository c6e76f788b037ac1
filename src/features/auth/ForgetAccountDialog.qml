import QtQuick
import QtQuick.Layouts
import Kestrovane.Theme
import Kestrovane.Widgets

// Asks whether to forget a saved account: its avatar and name, the warning, "Huỷ" and a destructive
// "Quên". finished(true) only for "Quên".
AppDialog {
    id: forgetDialog

    property string displayName
    property string avatarUrl

    objectName: "forgetAccountDialog"

    content: ColumnLayout {
        spacing: 12
        RowLayout {
            spacing: 12
            UserAvatar {
                displayName: forgetDialog.displayName
                imageUrl: forgetDialog.avatarUrl
                radius: 22
                tapAction: function () {}
            }
            AppText {
                objectName: "forgetAccountName"
                Layout.fillWidth: true
                role: AppTheme.titleMedium
                color: AppTheme.textPrimary
                text: forgetDialog.displayName
                elide: Text.ElideRight
            }
        }
        AppText {
            objectName: "forgetAccountMessage"
            Layout.fillWidth: true
            Layout.preferredWidth: 320
            role: AppTheme.bodyMedium
            color: AppTheme.textSecondary
            text: "Quên tài khoản này? Mật khẩu đã lưu sẽ bị xoá khỏi máy này."
            wrapMode: Text.Wrap
        }
    }

    AppDialogButton {
        objectName: "forgetCancelButton"
        kind: "cancel"
        dialog: forgetDialog
        text: "Huỷ"
    }
    AppDialogButton {
        objectName: "forgetConfirmButton"
        kind: "primary"
        destructive: true
        text: "Quên"
        onClicked: forgetDialog.closeWith(true)
    }
}
