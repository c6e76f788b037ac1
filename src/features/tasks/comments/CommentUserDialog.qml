pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Window
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Tasks

// A comment author's card: the avatar (full size on a tap), the name, "Nhóm chung (N)" with the groups
// shared with them (a tap opens one) and "Nhắn tin", which opens the direct chat with them.
Popup {
    id: dialog

    required property string userId
    required property string displayName
    property string avatarUrl
    readonly property bool wide: Kit.isWideLayout(Window.width)
    readonly property color sheetColor: AppTheme.dark ? AppTheme.surfaceContainerHigh : AppTheme.surfaceContainerLow
    readonly property color cardColor: AppTheme.dark ? AppTheme.surfaceContainerHigh : AppTheme.surface

    function openChat(groupId) {
        dialog.close()
        card.openChat(groupId, dialog.wide)
    }

    objectName: "commentUserDialog"
    parent: T.Overlay.overlay
    modal: true
    dim: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: 0
    width: Math.min(420, (parent ? parent.width : 480) - 32)
    height: Math.min(column.implicitHeight, (parent ? parent.height : 600) * 0.82)
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? Math.max(24, Math.round((parent.height - height) / 2)) : 0
    T.Overlay.modal: Rectangle { color: AppTokens.modalBarrier }
    background: Rectangle { radius: 20; color: dialog.sheetColor }

    CommentAuthorCard {
        id: card
        userId: dialog.userId
        onChatReady: (groupId) => dialog.openChat(groupId)
    }

    Flickable {
        anchors.fill: parent
        contentHeight: column.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        Column {
            id: column
            width: dialog.width
            spacing: 12
            Item {
                width: parent.width
                height: 140
                Rectangle { width: parent.width; height: 90; radius: 20; color: TaskColors.accent }
                Rectangle { y: 70; width: parent.width; height: 20; color: TaskColors.accent }
                RoundIconButton {
                    objectName: "userDialogClose"
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.margins: 8
                    iconName: "close"
                    iconColor: "white"
                    tooltip: "Đóng"
                    onClicked: dialog.close()
                }
                Rectangle {
                    anchors.horizontalCenter: parent.horizontalCenter
                    anchors.bottom: parent.bottom
                    width: 94; height: 94; radius: 47
                    color: dialog.sheetColor
                    UserAvatar {
                        anchors.centerIn: parent
                        width: 88; height: 88
                        radius: 44
                        imageUrl: dialog.avatarUrl
                        displayName: dialog.displayName
                    }
                }
            }
            AppText {
                objectName: "userDialogName"
                width: parent.width - 32
                x: 16
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                role: AppTheme.titleLarge
                font.weight: Font.ExtraBold
                text: dialog.displayName
            }
            Item {
                x: 16
                width: parent.width - 32
                height: 22
                AppIcon { name: "account-plus"; size: 18; color: AppTheme.textSecondary; anchors.verticalCenter: parent.verticalCenter }
                AppText {
                    objectName: "sharedGroupsTitle"
                    x: 24
                    anchors.verticalCenter: parent.verticalCenter
                    font.weight: Font.DemiBold
                    text: "Nhóm chung (" + (card.loading ? 0 : card.sharedCount) + ")"
                }
            }
            BusyIndicator {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 28; height: 28
                running: card.loading
                visible: running
            }
            Rectangle {
                x: 16
                width: parent.width - 32
                visible: !card.loading
                height: card.sharedCount === 0 ? 48 : groupsColumn.implicitHeight
                radius: 12
                color: dialog.cardColor
                AppText {
                    objectName: "noSharedGroups"
                    visible: card.sharedCount === 0
                    anchors.centerIn: parent
                    role: AppTheme.bodySmall
                    color: AppTheme.textSecondary
                    text: "Không có nhóm chung"
                }
                Column {
                    id: groupsColumn
                    width: parent.width
                    Repeater {
                        model: card.groups
                        delegate: Item {
                            id: groupRow
                            required property var modelData
                            required property int index
                            width: groupsColumn.width
                            height: 52
                            Rectangle { visible: groupRow.index > 0; x: 12; width: parent.width - 24; height: 1; color: AppTheme.divider }
                            UserAvatar {
                                x: 12
                                anchors.verticalCenter: parent.verticalCenter
                                width: 32; height: 32
                                radius: 16
                                imageUrl: groupRow.modelData.avatarUrl
                                displayName: groupRow.modelData.name
                                tapAction: function () { dialog.openChat(groupRow.modelData.id) }
                            }
                            AppText {
                                x: 54
                                width: parent.width - 54 - 56
                                anchors.verticalCenter: parent.verticalCenter
                                elide: Text.ElideRight
                                font.pixelSize: AppTheme.titleSmall.size
                                font.weight: Font.DemiBold
                                text: groupRow.modelData.name
                            }
                            Rectangle {
                                objectName: "botPill"
                                visible: groupRow.modelData.bot === true
                                anchors.right: parent.right
                                anchors.rightMargin: 12
                                anchors.verticalCenter: parent.verticalCenter
                                width: botText.implicitWidth + 12
                                height: 20
                                radius: 10
                                color: AppTheme.alpha(TaskColors.accent, 0.15)
                                AppText { id: botText; anchors.centerIn: parent; role: AppTheme.labelSmall; color: TaskColors.accent; text: "Bot" }
                            }
                            AppIcon {
                                visible: groupRow.modelData.bot !== true
                                anchors.right: parent.right
                                anchors.rightMargin: 12
                                anchors.verticalCenter: parent.verticalCenter
                                name: "chevron-right"
                                size: 18
                                color: AppTheme.textSecondary
                            }
                            MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: dialog.openChat(groupRow.modelData.id) }
                            FocusableArea { anchors.fill: parent; name: groupRow.modelData.name; onActivated: dialog.openChat(groupRow.modelData.id) }
                        }
                    }
                }
            }
            Item {
                x: 16
                width: parent.width - 32
                height: 44 + 16
                Rectangle {
                    id: dmButton
                    objectName: "messageButton"
                    width: parent.width
                    height: 44
                    radius: 12
                    color: card.openingDm ? AppTheme.alpha(TaskColors.accent, 0.6) : TaskColors.accent
                    Row {
                        anchors.centerIn: parent
                        spacing: 8
                        AppIcon { visible: !card.openingDm; name: "chat"; size: 18; color: "white"; anchors.verticalCenter: parent.verticalCenter }
                        BusyIndicator { visible: card.openingDm; running: visible; width: 18; height: 18; anchors.verticalCenter: parent.verticalCenter }
                        AppText { anchors.verticalCenter: parent.verticalCenter; font.weight: Font.Bold; color: "white"; text: "Nhắn tin" }
                    }
                    MouseArea { anchors.fill: parent; enabled: !card.openingDm; cursorShape: Qt.PointingHandCursor; onClicked: card.openDm() }
                    FocusableArea { anchors.fill: parent; enabled: !card.openingDm; radius: 12; name: "Nhắn tin"; onActivated: card.openDm() }
                }
            }
        }
    }
}
