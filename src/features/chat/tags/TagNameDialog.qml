import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Chat

// The name of a new tag, or a tag's new name: one field of at most 40 characters with its count, "Huỷ"
// and "Lưu" (enabled while the trimmed text is not empty and names no other tag of the user's). Closes
// with the trimmed name; anything else (cancel, Escape, a tap outside) is no name.
AppDialog {
    id: nameDialog

    property string initial
    // The user's tags, for the name check; the tag being renamed is not another one.
    property ChatTagActions tagActions: null
    property string tagId: ""
    readonly property string trimmed: field.text.trim()
    readonly property bool taken: tagActions !== null && tagActions.nameTaken(trimmed, tagId)

    function submit() {
        if (trimmed !== "" && !taken)
            closeWith(trimmed)
    }

    objectName: "tagNameDialog"
    title: "Tạo tag mới"
    onOpened: field.forceActiveFocus()

    content: ColumnLayout {
        spacing: 4
        TextField {
            id: field
            objectName: "tagNameField"
            Layout.fillWidth: true
            Layout.preferredWidth: 300
            text: nameDialog.initial
            maximumLength: 40
            placeholderText: "VD: Tài chính, Ads, Hệ thống…"
            placeholderTextColor: AppTheme.textFaint
            color: AppTheme.textPrimary
            font.family: AppTheme.fontFamily
            font.pixelSize: AppTheme.scaled(15)
            focus: true
            onAccepted: nameDialog.submit()
            background: Rectangle {
                implicitHeight: 44
                radius: AppTheme.inputRadius
                color: AppTokens.inputFill
                border.width: field.activeFocus ? 2 : 1
                border.color: field.activeFocus ? AppTheme.brand : AppTheme.border
            }
        }
        AppText {
            objectName: "tagNameTaken"
            visible: nameDialog.taken
            role: AppTheme.bodySmall
            color: AppTheme.danger
            text: "Đã có tag tên này"
            textFormat: Text.PlainText
        }
        AppText {
            objectName: "tagNameCount"
            Layout.alignment: Qt.AlignRight
            role: AppTheme.bodySmall
            color: AppTheme.textSecondary
            text: field.length + "/40"
        }
    }

    AppDialogButton {
        objectName: "tagNameCancel"
        kind: "cancel"
        dialog: nameDialog
        text: "Huỷ"
    }
    AppDialogButton {
        objectName: "tagNameSave"
        kind: "primary"
        enabled: nameDialog.trimmed !== "" && !nameDialog.taken
        text: "Lưu"
        onClicked: nameDialog.submit()
    }
}
