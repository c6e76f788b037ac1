pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Chat

// "Chuyển tiếp tin nhắn": the preview of the message, a search over the user's chats, the chats to tick
// and "Chuyển tiếp (n)". `show(message, groupId)` opens it for a message of that chat.
Popup {
    id: dialog

    readonly property ForwardState forward: forwardState

    function show(message, groupId) {
        forwardState.start(message, groupId)
        search.text = ""
        open()
    }

    ForwardState {
        id: forwardState
        onFinished: (toast) => {
            dialog.close()
            if (toast !== "")
                ToastController.showAppAuto(toast)
        }
    }

    objectName: "forwardDialog"
    parent: T.Overlay.overlay
    modal: true
    dim: true
    T.Overlay.modal: Rectangle { color: AppTokens.modalBarrier }
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: 0
    width: Math.min(420, (parent ? parent.width : 420) - 32)
    height: Math.min(560, (parent ? parent.height : 560) - 48)
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? Math.round((parent.height - height) / 2) : 0
    onClosed: forwardState.dialogClosed()
    background: Rectangle {
        radius: 20
        color: AppTheme.dialogSurface
        PopupShadow { z: -1; anchors.fill: parent; radius: 20; visible: !AppTheme.dark }
    }

    Item {
        anchors.fill: parent

        Item {
            id: header
            width: parent.width
            height: 56
            Text {
                x: 20
                anchors.verticalCenter: parent.verticalCenter
                text: "Chuyển tiếp tin nhắn"
                textFormat: Text.PlainText
                font.family: AppTheme.fontFamily
                font.pixelSize: AppTheme.scaled(17)
                font.bold: true
                color: AppTheme.textPrimary
            }
            AbstractButton {
                id: close
                objectName: "forwardClose"
                anchors.right: parent.right
                anchors.rightMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                width: 36
                height: 36
                Accessible.name: "Đóng"
                onClicked: dialog.close()
                background: Rectangle {
                    radius: 18
                    color: close.hovered ? AppTheme.alpha(AppTheme.textPrimary, 0.06) : "transparent"
                    border.width: close.visualFocus ? 2 : 0
                    border.color: AppTheme.brand
                }
                contentItem: AppIcon { name: "close"; size: 20; color: AppTheme.textPrimary }
            }
        }

        ForwardPreviewBox {
            id: preview
            anchors.top: header.bottom
            x: 16
            width: parent.width - 32
            forward: forwardState
        }

        TextField {
            id: search
            objectName: "forwardSearch"
            anchors.top: preview.bottom
            anchors.topMargin: 12
            x: 16
            width: parent.width - 32
            height: 40
            leftPadding: 38
            placeholderText: "Tìm nhóm hoặc người..."
            placeholderTextColor: AppTheme.textFaint
            color: AppTheme.textPrimary
            font.family: AppTheme.fontFamily
            font.pixelSize: AppTheme.bodyMedium.size
            Accessible.name: "Tìm nhóm hoặc người"
            onTextChanged: forwardState.query = text
            background: Rectangle {
                radius: 20
                color: AppTokens.inputFill
                border.width: search.activeFocus ? 1 : 0
                border.color: AppTheme.brand
                AppIcon { x: 12; anchors.verticalCenter: parent.verticalCenter; name: "search"; size: 18; color: AppTheme.textSecondary }
            }
        }

        Item {
            id: body
            anchors.top: search.bottom
            anchors.topMargin: 8
            anchors.bottom: footer.top
            width: parent.width

            BusyIndicator {
                anchors.centerIn: parent
                visible: forwardState.loading
                running: visible
            }
            Text {
                objectName: "forwardEmpty"
                anchors.centerIn: parent
                visible: !forwardState.loading && (forwardState.failed || forwardState.targetCount === 0)
                text: forwardState.failed ? "Không tải được danh sách" : "Không có nhóm hoặc người nhắn nào"
                textFormat: Text.PlainText
                font.family: AppTheme.fontFamily
                font.pixelSize: AppTheme.bodyMedium.size
                color: AppTheme.textSecondary
            }
            ListView {
                id: targets
                objectName: "forwardTargets"
                anchors.fill: parent
                visible: !forwardState.loading && !forwardState.failed
                clip: true
                model: forwardState.targets
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: AppScrollBar {}
                delegate: ForwardTargetRow {
                    required property string groupId
                    required name
                    required avatarUrl
                    required type
                    required subtitle
                    required selected
                    width: ListView.view.width
                    onToggled: forwardState.toggle(groupId)
                }
            }
        }

        Item {
            id: footer
            anchors.bottom: parent.bottom
            width: parent.width
            height: 68
            AbstractButton {
                id: send
                objectName: "forwardSend"
                anchors.fill: parent
                anchors.margins: 14
                enabled: forwardState.canSend
                Accessible.name: forwardState.buttonText
                onClicked: forwardState.forward()
                background: Rectangle {
                    radius: AppTheme.buttonRadius
                    color: send.enabled ? ChatColors.accent : AppTokens.disabledButton
                    border.width: send.visualFocus ? 2 : 0
                    border.color: AppTheme.textPrimary
                }
                contentItem: Item {
                    Row {
                        anchors.centerIn: parent
                        spacing: 8
                        BusyIndicator {
                            visible: forwardState.sending
                            running: visible
                            width: 18
                            height: 18
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        AppIcon {
                            visible: !forwardState.sending
                            name: "send"
                            size: 18
                            color: AppTheme.onBrand
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        Text {
                            objectName: "forwardSendText"
                            text: forwardState.buttonText
                            textFormat: Text.PlainText
                            font.family: AppTheme.fontFamily
                            font.pixelSize: AppTheme.labelLarge.size
                            font.weight: Font.DemiBold
                            color: AppTheme.onBrand
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }
                }
            }
        }
    }
}
