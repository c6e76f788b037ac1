import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Documents

// "Đổi tên tài liệu": the name, pre-filled and focused; "Lưu" or Enter renames (a blank or unchanged
// name makes no call).
AppDialog {
    id: dialog

    required property DocumentsPageState model
    property string documentId

    function openFor(id, name) {
        documentId = id
        field.text = name
        open()
    }

    objectName: "renameDocumentDialog"
    title: "Đổi tên tài liệu"
    onOpened: {
        result = undefined
        field.forceActiveFocus()
        field.selectAll()
    }
    onFinished: value => {
        if (typeof value === "string")
            dialog.model.rename(dialog.documentId, value)
    }

    content: TextField {
        id: field
        objectName: "renameDocumentField"
        implicitWidth: 320
        placeholderText: "Tên tài liệu"
        placeholderTextColor: AppTheme.textFaint
        color: AppTheme.textPrimary
        font.family: AppTheme.fontFamily
        font.pixelSize: AppTheme.bodyLarge.size
        selectByMouse: true
        Accessible.name: "Tên tài liệu"
        onAccepted: dialog.closeWith(text.trim())
        background: Rectangle {
            radius: AppTheme.inputRadius
            color: AppTokens.inputFill
            border.width: field.activeFocus ? 2 : 1
            border.color: field.activeFocus ? AppTheme.brand : AppTheme.border
        }
    }

    AppDialogButton { kind: "cancel"; dialog: dialog; text: "Huỷ" }
    AppDialogButton {
        objectName: "renameDocumentSave"
        kind: "primary"
        text: "Lưu"
        onClicked: dialog.closeWith(field.text.trim())
    }
}
