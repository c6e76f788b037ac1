import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Settings

// "Tên đăng nhập": a short name to sign in with instead of the e-mail address. The field keeps only
// letters, digits, ".", "_" and "-" (at most 30); a refusal shows under it and the dialog stays open.
AppDialog {
    id: nameDialog

    property ProfilePageState pageState
    property string current

    function submit() {
        if (pageState && !pageState.savingUsername)
            pageState.saveUsername(field.text)
    }

    objectName: "usernameDialog"
    title: "Tên đăng nhập"
    onOpened: field.forceActiveFocus()

    content: ColumnLayout {
        spacing: 8
        Connections {
            target: nameDialog.pageState
            function onUsernameSaved(saved) { nameDialog.closeWith(saved) }
        }
        AppText {
            Layout.fillWidth: true
            Layout.preferredWidth: 340
            wrapMode: Text.Wrap
            color: AppTheme.textSecondary
            text: "Đặt một tên đăng nhập ngắn gọn để đăng nhập thay cho email. Bạn vẫn có thể đăng nhập bằng email như trước."
        }
        TextField {
            id: field
            objectName: "usernameField"
            Layout.fillWidth: true
            text: nameDialog.current
            enabled: nameDialog.pageState !== null && !nameDialog.pageState.savingUsername
            leftPadding: 30
            placeholderText: "ten_dang_nhap"
            placeholderTextColor: AppTheme.textFaint
            color: AppTheme.textPrimary
            font.family: AppTheme.fontFamily
            font.pixelSize: AppTheme.scaled(15)
            inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
            EnterKey.type: Qt.EnterKeyDone
            focus: true
            // Whatever is typed or pasted, only the allowed characters stay.
            onTextEdited: {
                if (nameDialog.pageState === null)
                    return
                const kept = nameDialog.pageState.filterUsername(text)
                if (kept !== text) {
                    const at = Math.max(0, cursorPosition - (text.length - kept.length))
                    text = kept
                    cursorPosition = Math.min(at, kept.length)
                }
            }
            onAccepted: nameDialog.submit()
            background: Rectangle {
                implicitHeight: 44
                radius: AppTheme.inputRadius
                color: AppTokens.inputFill
                border.width: field.activeFocus ? 2 : 1
                border.color: field.activeFocus ? AppTheme.brand : AppTheme.border
                AppText {
                    x: 12
                    anchors.verticalCenter: parent.verticalCenter
                    color: AppTheme.textSecondary
                    font.pixelSize: AppTheme.scaled(15)
                    text: "@"
                }
            }
        }
        AppText {
            objectName: "usernameError"
            visible: text !== ""
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            role: AppTheme.bodySmall
            color: AppTheme.danger
            text: nameDialog.pageState ? nameDialog.pageState.usernameError : ""
        }
        AppText {
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            role: AppTheme.bodySmall
            color: AppTheme.textSecondary
            text: "3–30 ký tự · chữ, số và dấu . _ - · không dấu cách, không ký tự đặc biệt"
        }
    }

    AppDialogButton {
        objectName: "usernameCancel"
        kind: "cancel"
        dialog: nameDialog
        text: "Huỷ"
    }
    AppDialogButton {
        objectName: "usernameSave"
        kind: "primary"
        enabled: nameDialog.pageState !== null && !nameDialog.pageState.savingUsername
        text: nameDialog.pageState !== null && nameDialog.pageState.savingUsername ? "" : "Lưu"
        onClicked: nameDialog.submit()
        BusyIndicator {
            anchors.centerIn: parent
            width: 18
            height: 18
            visible: nameDialog.pageState !== null && nameDialog.pageState.savingUsername
            running: visible
        }
    }
}
