import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Settings

// "Xoá tài khoản": the red button opens only once "XÓA" (or "XOA") is typed. Closes with true to delete.
AppDialog {
    id: deleteDialog

    property ProfilePageState pageState
    property bool confirmed: false

    objectName: "deleteAccountDialog"
    title: "Xoá tài khoản"
    onOpened: field.forceActiveFocus()

    content: ColumnLayout {
        spacing: 10
        AppText {
            Layout.fillWidth: true
            Layout.preferredWidth: 340
            wrapMode: Text.Wrap
            color: AppTheme.textSecondary
            text: "Tài khoản của bạn sẽ bị xoá vĩnh viễn. Bạn sẽ không thể đăng nhập lại và thao tác này không thể hoàn tác."
        }
        AppText {
            role: AppTheme.bodySmall
            font.weight: Font.DemiBold
            text: "Gõ XÓA để xác nhận:"
        }
        TextField {
            id: field
            objectName: "deleteConfirmField"
            Layout.fillWidth: true
            placeholderText: "XÓA"
            placeholderTextColor: AppTheme.textFaint
            color: AppTheme.textPrimary
            font.family: AppTheme.fontFamily
            font.pixelSize: AppTheme.scaled(15)
            inputMethodHints: Qt.ImhUppercaseOnly
            focus: true
            onTextChanged: deleteDialog.confirmed = deleteDialog.pageState !== null && deleteDialog.pageState.deletionConfirmed(text)
            background: Rectangle {
                implicitHeight: 44
                radius: AppTheme.inputRadius
                color: AppTokens.inputFill
                border.width: field.activeFocus ? 2 : 1
                border.color: field.activeFocus ? AppTheme.danger : AppTheme.border
            }
        }
    }

    AppDialogButton {
        objectName: "deleteCancel"
        kind: "cancel"
        dialog: deleteDialog
        text: "Huỷ"
    }
    AppDialogButton {
        objectName: "deleteConfirm"
        kind: "primary"
        destructive: true
        enabled: deleteDialog.confirmed
        text: "Xoá tài khoản"
        onClicked: deleteDialog.closeWith(true)
    }
}
