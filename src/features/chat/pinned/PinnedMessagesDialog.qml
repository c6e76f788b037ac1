pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Chat

// The pinned messages of one group, newest first: a green band with the title "Tin nhắn đã ghim (n)",
// the rows, and "Đóng". Tapping a row closes the dialog and reports `messageChosen`. Set `groupId` and
// call `open()`; `canUnpin` follows the signed-in user's administrator role unless set.
Popup {
    id: dialog

    property string groupId
    property alias canUnpin: pinnedState.canUnpin
    readonly property PinnedMessagesState pinned: pinnedState
    signal messageChosen(string messageId)

    // The list is read while the dialog shows, and afresh at every opening.
    PinnedMessagesState { id: pinnedState; groupId: dialog.visible ? dialog.groupId : "" }

    objectName: "pinnedDialog"
    parent: T.Overlay.overlay
    modal: true
    dim: true
    T.Overlay.modal: Rectangle { color: AppTokens.modalBarrier }
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: 0
    width: Math.min(480, (parent ? parent.width : 480) - 32)
    height: Math.min(560, (parent ? parent.height : 560) - 48, band.height + bodyHeight + footer.height)
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? Math.round((parent.height - height) / 2) : 0
    readonly property real bodyHeight: !pinnedState.empty && !pinnedState.loading && !pinnedState.failed ? list.contentHeight : 180

    background: Rectangle {
        radius: 20
        color: AppTheme.dialogSurface
        clip: true
        PopupShadow { z: -1; anchors.fill: parent; radius: 20; visible: !AppTheme.dark }
    }

    Item {
        anchors.fill: parent
        clip: true

        Rectangle {
            id: band
            width: parent.width
            height: 76
            radius: 20
            color: ChatColors.accent
            Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 20; color: ChatColors.accent }
            Rectangle {
                id: pinCircle
                x: 18
                anchors.verticalCenter: parent.verticalCenter
                width: 40
                height: 40
                radius: 20
                color: AppTheme.alpha(AppTheme.onBrand, 0.2)
                AppIcon { anchors.centerIn: parent; name: "pin"; size: 20; color: AppTheme.onBrand }
            }
            Column {
                anchors.left: pinCircle.right
                anchors.leftMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                Text {
                    objectName: "pinnedTitle"
                    text: pinnedState.title
                    textFormat: Text.PlainText
                    font.family: AppTheme.fontFamily
                    font.pixelSize: AppTheme.scaled(17)
                    font.bold: true
                    color: AppTheme.onBrand
                }
                Text {
                    text: "Bấm để cuộn đến tin nhắn"
                    textFormat: Text.PlainText
                    font.family: AppTheme.fontFamily
                    font.pixelSize: AppTheme.bodySmall.size
                    color: AppTheme.alpha(AppTheme.onBrand, 0.85)
                }
            }
        }

        Item {
            id: body
            anchors.top: band.bottom
            anchors.bottom: footer.top
            width: parent.width

            BusyIndicator {
                anchors.centerIn: parent
                visible: pinnedState.loading
                running: visible
            }
            Text {
                objectName: "pinnedFailed"
                anchors.centerIn: parent
                visible: pinnedState.failed
                text: "Không tải được"
                textFormat: Text.PlainText
                font.family: AppTheme.fontFamily
                font.pixelSize: AppTheme.bodyMedium.size
                color: AppTheme.textSecondary
            }
            Column {
                objectName: "pinnedEmpty"
                anchors.centerIn: parent
                visible: pinnedState.empty
                spacing: 8
                AppIcon { anchors.horizontalCenter: parent.horizontalCenter; name: "pin"; size: 48; color: AppTheme.alpha(AppTheme.textFaint, 0.5) }
                Text {
                    text: "Chưa có tin nhắn nào được ghim"
                    textFormat: Text.PlainText
                    font.family: AppTheme.fontFamily
                    font.pixelSize: AppTheme.bodyMedium.size
                    color: AppTheme.textSecondary
                }
            }
            ListView {
                id: list
                objectName: "pinnedList"
                anchors.fill: parent
                clip: true
                model: pinnedState.rows
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: AppScrollBar {}
                delegate: Item {
                    id: entry
                    required property string messageId
                    required property string senderName
                    required property string avatarUrl
                    required property string time
                    required property string preview
                    required property int index
                    width: ListView.view.width
                    height: row.height
                    PinnedMessageRow {
                        id: row
                        objectName: "pinnedRow"
                        width: parent.width
                        senderName: entry.senderName
                        avatarUrl: entry.avatarUrl
                        time: entry.time
                        preview: entry.preview
                        canUnpin: pinnedState.canUnpin
                        onTapped: {
                            dialog.close()
                            dialog.messageChosen(entry.messageId)
                        }
                        onUnpinRequested: pinnedState.unpin(entry.messageId)
                    }
                    Rectangle {
                        visible: entry.index > 0
                        x: 16
                        width: parent.width - 32
                        height: 1
                        color: AppTheme.divider
                    }
                }
            }
        }

        Item {
            id: footer
            anchors.bottom: parent.bottom
            width: parent.width
            height: 68
            Rectangle { width: parent.width; height: 1; color: AppTheme.divider }
            AbstractButton {
                id: closeButton
                objectName: "pinnedClose"
                anchors.fill: parent
                anchors.margins: 14
                Accessible.name: "Đóng"
                onClicked: dialog.close()
                background: Rectangle {
                    radius: AppTheme.buttonRadius
                    color: "transparent"
                    border.width: closeButton.visualFocus ? 2 : 1
                    border.color: closeButton.visualFocus ? AppTheme.brand : AppTheme.border
                }
                contentItem: Text {
                    text: "Đóng"
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    font.family: AppTheme.fontFamily
                    font.pixelSize: AppTheme.labelLarge.size
                    font.weight: Font.DemiBold
                    color: ChatColors.accent
                }
            }
        }
    }
}
