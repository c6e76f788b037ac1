import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Theme
import Kestrovane.Widgets

// "Từ chối đơn": an optional reason (one to three lines), "Huỷ" and "Từ chối". Closes with the
// trimmed text (possibly empty) after "Từ chối"; anything else (cancel, Escape, a tap outside) gives
// no text.
AppDialog {
    id: rejectDialog

    objectName: "leaveRejectDialog"
    title: "Từ chối đơn"
    onOpened: {
        result = undefined
        field.text = ""
        field.forceActiveFocus()
    }

    content: ScrollView {
        implicitWidth: 320
        implicitHeight: Math.min(field.implicitHeight, 3 * 22 + 24)
        TextArea {
            id: field
            objectName: "leaveRejectField"
            placeholderText: "Lý do từ chối (không bắt buộc)"
            placeholderTextColor: AppTheme.textFaint
            wrapMode: TextArea.Wrap
            color: AppTheme.textPrimary
            font.family: AppTheme.fontFamily
            font.pixelSize: AppTheme.bodyLarge.size
            Accessible.name: "Lý do từ chối"
            background: Rectangle {
                radius: AppTheme.inputRadius
                color: AppTokens.inputFill
                border.width: field.activeFocus ? 2 : 1
                border.color: field.activeFocus ? AppTheme.brand : AppTheme.border
            }
        }
    }

    AppDialogButton {
        objectName: "leaveRejectCancel"
        kind: "cancel"
        dialog: rejectDialog
        text: "Huỷ"
    }
    AppDialogButton {
        objectName: "leaveRejectConfirm"
        kind: "primary"
        destructive: true
        text: "Từ chối"
        onClicked: rejectDialog.closeWith(field.text.trim())
    }
}
