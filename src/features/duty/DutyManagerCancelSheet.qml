import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Duty

// The manager's reason for cancelling the duty of the chosen days, asked after the range picker.
// Content of an adaptive sheet; whoever opens it calls start(rosterId, from, to).
LeavePickerShell {
    id: root

    function start(rosterId, from, to) { cancel.start(rosterId, from, to) }

    objectName: "dutyCancelSheet"
    icon: "no-entry"
    title: "Huỷ buổi trực"
    subtitle: cancel.subtitle

    DutyCancelSheetState {
        id: cancel
        onSent: (message) => {
            ToastController.showAppSuccess(message)
            root.close()
        }
        onRefused: (message) => ToastController.showAppError(message)
    }

    Item {
        width: root.width
        height: reasonField.height + 24
        TextArea {
            id: reasonField
            objectName: "dutyCancelReason"
            x: 16
            y: 12
            width: parent.width - 32
            height: Math.min(Math.max(implicitHeight, 64), 110)
            focus: true
            wrapMode: TextEdit.Wrap
            textFormat: TextEdit.PlainText
            placeholderText: "Vd: Nghỉ Tết, đi công tác Đà Nẵng…"
            color: AppTheme.textPrimary
            placeholderTextColor: AppTheme.textSecondary
            font.family: AppTheme.fontFamily
            font.pixelSize: AppTheme.bodyLarge.size
            selectByMouse: true
            onTextChanged: cancel.reason = text
            Component.onCompleted: forceActiveFocus()
            background: Rectangle {
                radius: 10
                color: AppTheme.surfaceContainerLow
                border.color: reasonField.activeFocus ? AppTheme.brand : AppTheme.border
            }
        }
    }
    // The footer stays in view however long the body above it is.
    footerItems: [
        Rectangle { width: root.width; height: 1; color: AppTheme.divider },
        Item {
            width: root.width
            height: 68
            Text {
                objectName: "dutyCancelRange"
                anchors.left: parent.left
                anchors.leftMargin: 16
                anchors.right: buttons.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                text: cancel.rangeText
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: AppTheme.textSecondary
                font.family: AppTheme.fontFamily
                font.pixelSize: AppTheme.bodySmall.size
            }
            Row {
                id: buttons
                anchors.right: parent.right
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                AppDialogButton {
                    objectName: "dutyCancelDismiss"
                    kind: "cancel"
                    text: "Huỷ"
                    onClicked: root.close()
                }
                AppDialogButton {
                    objectName: "dutyCancelSend"
                    destructive: true
                    text: cancel.busy ? "" : "Huỷ buổi trực"
                    enabled: cancel.canSend
                    onClicked: cancel.send()
                    BusyIndicator {
                        anchors.centerIn: parent
                        width: 16
                        height: 16
                        visible: cancel.busy
                        running: cancel.busy
                    }
                }
            }
        }
    ]
}
