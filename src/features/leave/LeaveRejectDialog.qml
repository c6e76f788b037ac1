import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kestrovane.Theme
import Kestrovane.Widgets

// "Từ chối đơn": an optional note. The destructive "Từ chối đơn" closes with the trimmed note (possibly
// empty); cancel and dismissal close with nothing.
AppDialog {
    id: dialog

    objectName: "leaveRejectDialog"
    title: "Từ chối đơn"

    content: ColumnLayout {
        TextArea {
            id: noteField
            objectName: "leaveRejectNote"
            Layout.fillWidth: true
            Layout.preferredWidth: 340
            Layout.preferredHeight: 72
            focus: true
            wrapMode: TextEdit.Wrap
            textFormat: TextEdit.PlainText
            placeholderText: "Lý do từ chối (không bắt buộc)"
            color: AppTheme.textPrimary
            placeholderTextColor: AppTheme.textSecondary
            font.family: AppTheme.fontFamily
            font.pixelSize: AppTheme.bodyMedium.size
            selectByMouse: true
            Component.onCompleted: forceActiveFocus()
            background: Rectangle {
                radius: 10
                color: AppTheme.surfaceContainerLow
                border.color: noteField.activeFocus ? AppTheme.brand : AppTheme.border
            }
        }
    }

    AppDialogButton {
        objectName: "leaveRejectCancel"
        kind: "cancel"
        dialog: dialog
        text: "Huỷ"
    }
    AppDialogButton {
        objectName: "leaveRejectConfirm"
        destructive: true
        text: "Từ chối đơn"
        onClicked: dialog.closeWith(noteField.text.trim())
    }
}
