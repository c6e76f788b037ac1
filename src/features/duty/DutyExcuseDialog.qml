import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kestrovane.Theme
import Kestrovane.Widgets

// "Miễn phạt buổi trực": what the excuse does and its reason. "Miễn phạt" closes with the trimmed
// reason and does nothing while it is blank; cancel and dismissal close with nothing.
AppDialog {
    id: dialog

    property string prompt

    objectName: "dutyExcuseDialog"
    title: "Miễn phạt buổi trực"

    content: ColumnLayout {
        spacing: 10
        AppText {
            Layout.fillWidth: true
            Layout.preferredWidth: 340
            text: dialog.prompt
            wrapMode: Text.Wrap
            color: AppTheme.textSecondary
        }
        TextArea {
            id: reasonField
            objectName: "dutyExcuseReason"
            Layout.fillWidth: true
            Layout.preferredHeight: 80
            focus: true
            wrapMode: TextEdit.Wrap
            textFormat: TextEdit.PlainText
            placeholderText: "Lý do chính đáng (vd: có đơn xin phép)…"
            color: AppTheme.textPrimary
            placeholderTextColor: AppTheme.textSecondary
            font.family: AppTheme.fontFamily
            font.pixelSize: AppTheme.bodyMedium.size
            selectByMouse: true
            Component.onCompleted: forceActiveFocus()
            background: Rectangle {
                radius: 10
                color: AppTheme.surfaceContainerLow
                border.color: reasonField.activeFocus ? AppTheme.brand : AppTheme.border
            }
        }
    }

    AppDialogButton {
        objectName: "dutyExcuseCancel"
        kind: "cancel"
        dialog: dialog
        text: "Huỷ"
    }
    AppDialogButton {
        objectName: "dutyExcuseConfirm"
        text: "Miễn phạt"
        onClicked: {
            const reason = reasonField.text.trim()
            if (reason !== "")
                dialog.closeWith(reason)
        }
    }
}
