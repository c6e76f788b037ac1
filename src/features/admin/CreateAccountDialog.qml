pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Admin

// "Tạo tài khoản mới": name, e-mail, password and role. "Huỷ" closes at once, even while sending;
// "Tạo tài khoản" sends once at a time and closes when the account exists; a refusal shows in the red
// box with the fields kept.
AppDialog {
    id: createDialog

    property string role: "member"

    objectName: "createAccountDialog"
    width: Math.min(400, (parent ? parent.width : 480) - 48)
    onOpened: nameField.input.forceActiveFocus()

    component RoleCard: Rectangle {
        id: card
        required property string value
        required property string title
        required property string subtitle
        readonly property bool chosen: createDialog.role === value
        objectName: "roleCard_" + value
        Layout.fillWidth: true
        height: 64
        radius: 12
        color: chosen ? AppTheme.brandTint : AppTheme.surface
        border.width: chosen ? 2 : 1
        border.color: chosen ? AppTheme.brand : AppTheme.border
        Behavior on border.color { ColorAnimation { duration: 180 } }
        Behavior on color { ColorAnimation { duration: 180 } }
        Column {
            anchors.centerIn: parent
            spacing: 2
            AppText {
                anchors.horizontalCenter: parent.horizontalCenter
                font.weight: card.chosen ? Font.Bold : Font.Normal
                text: card.title
            }
            AppText {
                anchors.horizontalCenter: parent.horizontalCenter
                role: AppTheme.bodySmall
                color: AppTheme.textSecondary
                text: card.subtitle
            }
        }
        MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: createDialog.role = card.value }
        FocusableArea { anchors.fill: parent; radius: 12; name: card.title; onActivated: createDialog.role = card.value }
    }

    content: ColumnLayout {
        spacing: 10
        CreateAccountFormModel {
            id: form
            onCreated: createDialog.close()
        }
        RowLayout {
            spacing: 10
            AppIcon { name: "account-plus"; size: 26; color: AppTheme.brand }
            AppText {
                role: AppTheme.titleMedium
                font.weight: Font.Bold
                text: "Tạo tài khoản mới"
            }
        }
        AppText {
            role: AppTheme.labelSmall
            color: AppTheme.textSecondary
            font.weight: Font.Bold
            text: "THÔNG TIN TÀI KHOẢN"
        }
        StyledField {
            id: nameField
            objectName: "createName"
            Layout.fillWidth: true
            label: "Tên hiển thị"
            icon: "person"
            enterKeyType: Qt.EnterKeyNext
            onAccepted: emailField.input.forceActiveFocus()
        }
        StyledField {
            id: emailField
            objectName: "createEmail"
            Layout.fillWidth: true
            label: "Email"
            icon: "at"
            inputMethodHints: Qt.ImhEmailCharactersOnly
            enterKeyType: Qt.EnterKeyNext
            onAccepted: passwordField.input.forceActiveFocus()
        }
        StyledField {
            id: passwordField
            objectName: "createPassword"
            Layout.fillWidth: true
            label: "Mật khẩu"
            icon: "no-entry"
            obscure: true
            enterKeyType: Qt.EnterKeyDone
        }
        AppText {
            role: AppTheme.labelSmall
            color: AppTheme.textSecondary
            font.weight: Font.Bold
            text: "VAI TRÒ"
        }
        RowLayout {
            spacing: 10
            RoleCard { value: "member"; title: "Thành viên"; subtitle: "Quyền cơ bản" }
            RoleCard { value: "admin"; title: "Quản trị viên"; subtitle: "Toàn quyền" }
        }
        Rectangle {
            objectName: "createError"
            visible: form.errorText !== ""
            Layout.fillWidth: true
            implicitHeight: errorText.implicitHeight + 16
            radius: 8
            color: AppTokens.errorBannerFill
            border.width: 1
            border.color: AppTokens.errorBannerBorder
            AppText {
                id: errorText
                objectName: "createErrorText"
                x: 10
                y: 8
                width: parent.width - 20
                wrapMode: Text.Wrap
                color: AppTokens.errorBannerText
                text: form.errorText
            }
        }
    }

    AppDialogButton {
        objectName: "createCancel"
        kind: "cancel"
        dialog: createDialog
        text: "Huỷ"
    }
    AppDialogButton {
        objectName: "createSubmit"
        kind: "primary"
        text: form.busy ? "" : "Tạo tài khoản"
        onClicked: form.submit(nameField.text, emailField.text, passwordField.text, createDialog.role)
        BusyIndicator {
            anchors.centerIn: parent
            width: 18
            height: 18
            visible: form.busy
            running: visible
        }
    }
}
