import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Chat

// Asks before files or a folder are sent: a green band with the file icon, the title and the size or
// subtitle, then "Gửi" and "Huỷ". Only "Gửi" answers true; any other close answers false.
Popup {
    id: dialog

    property string title
    property string subtitle
    property string icon: "paperclip"
    property bool confirmed: false

    signal answered(bool send)

    function ask(t, s, i) {
        title = t
        subtitle = s
        icon = i
        confirmed = false
        open()
    }

    objectName: "fileConfirmDialog"
    parent: T.Overlay.overlay
    modal: true
    dim: true
    T.Overlay.modal: Rectangle { color: AppTokens.modalBarrier }
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: 0
    width: Math.min(380, (parent ? parent.width : 420) - 40)
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? Math.round((parent.height - height) / 2) : 0
    onOpened: sendButton.forceActiveFocus()
    onClosed: answered(confirmed)

    background: Rectangle { radius: 16; color: AppTheme.dialogSurface; clip: true }

    Column {
        width: dialog.width
        Rectangle {
            width: parent.width
            height: 78
            radius: 16
            color: ChatColors.accent
            Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 16; color: ChatColors.accent }
            Rectangle {
                id: tile
                x: 16
                anchors.verticalCenter: parent.verticalCenter
                width: 46
                height: 46
                radius: 12
                color: AppTheme.alpha(AppTheme.onBrand, 0.2)
                AppIcon { anchors.centerIn: parent; name: dialog.icon; size: 26; color: AppTheme.onBrand }
            }
            Column {
                anchors.left: tile.right
                anchors.leftMargin: 12
                anchors.right: parent.right
                anchors.rightMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                Text {
                    objectName: "confirmTitle"
                    width: parent.width
                    text: dialog.title
                    textFormat: Text.PlainText
                    font.family: AppTheme.fontFamily
                    font.pixelSize: AppTheme.scaled(15)
                    font.bold: true
                    color: AppTheme.onBrand
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
                Text {
                    objectName: "confirmSubtitle"
                    width: parent.width
                    text: dialog.subtitle
                    textFormat: Text.PlainText
                    font.family: AppTheme.fontFamily
                    font.pixelSize: AppTheme.bodySmall.size
                    color: AppTheme.alpha(AppTheme.onBrand, 0.85)
                    elide: Text.ElideRight
                }
            }
        }
        Row {
            x: 16
            topPadding: 14
            bottomPadding: 14
            spacing: 10
            readonly property real unit: (dialog.width - 32 - spacing) / 3
            AppDialogButton {
                id: sendButton
                objectName: "confirmSend"
                width: parent.unit * 2
                text: "Gửi"
                kind: "primary"
                onClicked: { dialog.confirmed = true; dialog.close() }
            }
            AppDialogButton {
                objectName: "confirmCancel"
                width: parent.unit
                text: "Huỷ"
                kind: "cancel"
                onClicked: dialog.close()
            }
        }
    }
}
