import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Chat

// The option a member adds while voting: a field of at most 120 characters ("Ý kiến của bạn…"), "Huỷ"
// and "Thêm". `finished(text)` with the typed text, or undefined when closed otherwise.
Popup {
    id: dialog

    property var result: undefined

    signal finished(var result)

    function accept() {
        result = field.text
        close()
    }

    objectName: "addPollOptionDialog"
    parent: T.Overlay.overlay
    modal: true
    dim: true
    T.Overlay.modal: Rectangle { color: AppTokens.modalBarrier }
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: 0
    width: Math.min(400, (parent ? parent.width : 440) - 40)
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? Math.round((parent.height - height) / 2) : 0
    onOpened: field.forceActiveFocus()
    onClosed: finished(result)

    background: Rectangle {
        radius: 20
        color: AppTheme.dialogSurface
        clip: true
    }

    Column {
        width: dialog.width
        Rectangle {
            width: parent.width
            height: 52
            radius: 20
            color: PollColors.green
            Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 20; color: PollColors.green }
            Row {
                x: 16
                anchors.verticalCenter: parent.verticalCenter
                spacing: 10
                AppIcon { name: "plus-circle"; size: 20; color: PollColors.onGreen }
                AppText {
                    text: "Thêm lựa chọn"
                    role: AppTheme.titleSmall
                    font.weight: Font.Bold
                    color: PollColors.onGreen
                }
            }
            ToolButton {
                id: closeX
                anchors.right: parent.right
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                Accessible.name: "Đóng"
                contentItem: AppIcon { name: "close"; size: 20; color: PollColors.onGreen }
                background: Rectangle {
                    radius: 16
                    color: "transparent"
                    border.width: closeX.visualFocus ? 2 : 0
                    border.color: PollColors.onGreen
                }
                onClicked: dialog.close()
            }
        }
        TextField {
            id: field
            objectName: "addOptionField"
            x: 16
            width: parent.width - 32
            topPadding: 12
            maximumLength: 120
            placeholderText: "Ý kiến của bạn…"
            placeholderTextColor: AppTheme.textFaint
            color: AppTheme.textPrimary
            font.family: AppTheme.fontFamily
            font.pixelSize: AppTheme.scaled(15)
            Accessible.name: "Ý kiến của bạn"
            onAccepted: dialog.accept()
            background: Rectangle {
                implicitHeight: 44
                radius: AppTheme.inputRadius
                color: AppTokens.inputFill
                border.width: field.activeFocus ? 2 : 1
                border.color: field.activeFocus ? AppTheme.brand : AppTheme.border
            }
        }
        Row {
            anchors.right: parent.right
            rightPadding: 16
            topPadding: 12
            bottomPadding: 14
            spacing: 8
            PollButton { objectName: "addOptionCancel"; text: "Huỷ"; onClicked: dialog.close() }
            PollButton { objectName: "addOptionConfirm"; text: "Thêm"; filled: true; onClicked: dialog.accept() }
        }
    }
}
