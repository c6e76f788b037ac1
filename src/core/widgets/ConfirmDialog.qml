import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import QtQuick.Layouts
import Kestrovane.Theme
import Kestrovane.Widgets

// The shared confirm dialog: a brand-green header with icon and title, the message, and the confirm
// (two shares) and cancel (one share) buttons. `answered(true)` only for the confirm button.
Popup {
    id: dialog

    property string title
    property string message
    property string confirmLabel
    property string cancelLabel: "Huỷ"
    property bool destructive: false
    property string iconName: "error"

    signal answered(bool confirmed)

    property bool _confirmed: false

    function confirm() { _confirmed = true; close() }
    function cancel() { _confirmed = false; close() }

    objectName: "confirmDialog"
    parent: T.Overlay.overlay
    modal: true
    dim: true
    // Darker behind, in both themes (the style's own dimming turned the dark theme lighter).
    T.Overlay.modal: Rectangle { color: AppTokens.modalBarrier }
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: 0
    width: Math.min(400, (parent ? parent.width : 480) - 80)
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? Math.max(32, Math.round((parent.height - height) / 2)) : 0
    onClosed: answered(_confirmed)

    background: Rectangle {
        radius: 20
        color: AppTheme.dark ? AppTheme.surfaceContainerHigh : AppTheme.surface
        PopupShadow { z: -1; anchors.fill: parent; radius: 20; visible: !AppTheme.dark } // elevation 8, light only
    }

    // The popup's content item holds the column, which fills it.
    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // Header band, rounded at the top only.
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: header.implicitHeight + 20 + 16
            radius: 20
            color: AppTheme.brand
            Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 20; color: AppTheme.brand }
            RowLayout {
                id: header
                anchors { left: parent.left; right: parent.right; top: parent.top
                          leftMargin: 20; rightMargin: 20; topMargin: 20 }
                spacing: 12
                Rectangle {
                    implicitWidth: 44; implicitHeight: 44; radius: 22
                    color: Qt.rgba(1, 1, 1, 0.2)
                    AppIcon { anchors.centerIn: parent; name: dialog.iconName; size: 22; color: "white" }
                }
                Text {
                    objectName: "confirmTitle"
                    Layout.fillWidth: true
                    text: dialog.title
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: "white"
                    font.family: AppTheme.fontFamily
                    font.pixelSize: AppTheme.scaled(18)
                    font.weight: Font.Bold
                }
            }
        }

        Text {
            objectName: "confirmMessage"
            Layout.fillWidth: true
            Layout.leftMargin: 20; Layout.rightMargin: 20; Layout.topMargin: 20
            text: dialog.message
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: AppTheme.textPrimary
            font.family: AppTheme.fontFamily
            font.pixelSize: AppTheme.scaled(14)
        }

        // Footer with a faint top border.
        Item {
            Layout.fillWidth: true
            Layout.topMargin: 20
            implicitHeight: buttons.implicitHeight + 16 + 20
            Rectangle { width: parent.width; height: 1; color: AppTheme.alpha(AppTheme.outlineVariant, 0.4) }
            RowLayout {
                id: buttons
                anchors { left: parent.left; right: parent.right; top: parent.top
                          leftMargin: 20; rightMargin: 20; topMargin: 16 }
                spacing: 12
                AppDialogButton {
                    objectName: "confirmButton"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 2
                    kind: "primary"
                    destructive: dialog.destructive
                    text: dialog.confirmLabel
                    onClicked: dialog.confirm()
                }
                AppDialogButton {
                    objectName: "cancelButton"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    kind: "cancel"
                    textColor: AppTheme.brand
                    text: dialog.cancelLabel
                    onClicked: dialog.cancel()
                }
            }
        }
    }
}
