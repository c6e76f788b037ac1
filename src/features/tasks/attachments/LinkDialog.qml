import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Tasks

// "Dán link": one address field with the focus and the buttons "Thêm" and "Huỷ". Enter or "Thêm" gives the
// trimmed text; "Huỷ", Escape or a click outside give nothing.
Popup {
    id: dialog

    signal submitted(string text)

    objectName: "linkDialog"
    parent: T.Overlay.overlay
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: Math.min(480, (parent ? parent.width : 480) - 32)
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? (parent.height - height) / 3 : 0
    padding: 0
    onOpened: { field.text = ""; field.forceActiveFocus() }
    background: Rectangle { radius: AppTheme.dialogRadius; color: AppTheme.dialogSurface }

    function submit() {
        const text = field.text.trim()
        dialog.close()
        dialog.submitted(text)
    }

    Column {
        width: dialog.availableWidth
        Rectangle {
            width: parent.width
            height: 72
            radius: AppTheme.dialogRadius
            color: TaskColors.accent
            Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: parent.radius; color: parent.color }
            AppIcon { id: linkIcon; x: 20; anchors.verticalCenter: parent.verticalCenter; name: "link"; size: 26; color: "white" }
            Column {
                anchors.left: linkIcon.right
                anchors.leftMargin: 14
                anchors.verticalCenter: parent.verticalCenter
                AppText { role: AppTheme.titleMedium; font.weight: Font.Bold; color: "white"; text: "Dán link" }
                AppText { role: AppTheme.bodySmall; color: AppTheme.alpha("white", 0.85); text: "Nhập đường dẫn tới trang web" }
            }
        }
        Item {
            width: parent.width
            height: 132
            TextField {
                id: field
                objectName: "linkField"
                x: 20; y: 20
                width: parent.width - 40
                placeholderText: "https://"
                font.pixelSize: AppTheme.bodySmall.size
                Accessible.name: "Đường dẫn"
                onAccepted: dialog.submit()
            }
            Row {
                x: 20
                y: field.y + field.height + 16
                spacing: 10
                readonly property real unit: (parent.width - 40 - spacing) / 3
                AppDialogButton {
                    objectName: "linkAdd"
                    width: parent.unit * 2
                    text: "Thêm"
                    kind: "primary"
                    onClicked: dialog.submit()
                }
                AppDialogButton {
                    width: parent.unit
                    kind: "cancel"
                    text: "Huỷ"
                    onClicked: dialog.close()
                }
            }
        }
    }
}
