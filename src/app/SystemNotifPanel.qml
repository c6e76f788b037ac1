pragma ComponentBehavior: Bound
import QtQuick
import Kestrovane.App
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Inbox

// The bell's dropdown: the latest notifications with "mark all read" and a link to the full history.
// Built when the dropdown first opens (SystemNotifButton), not with the top bar.
Rectangle {
    id: card

    required property SystemNotifButton bell
    implicitHeight: panel.implicitHeight
    radius: 14
    color: AppTheme.surface
    border.width: AppTheme.dark ? 1 : 0
    border.color: AppTheme.alpha(AppTheme.outlineVariant, 0.4)
    PopupShadow {
        z: -1
        anchors.fill: parent
        radius: 14
    }

    Column {
        id: panel
        width: parent.width

        Item {
            width: parent.width
            height: 16 + Math.max(title.implicitHeight, markAll.height) + 12 - 4
            AppText {
                id: title
                anchors.left: parent.left
                anchors.leftMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, parent.width - 200)
                role: AppTheme.titleMedium
                font.pixelSize: AppTheme.scaled(16)
                font.weight: Font.Bold
                elide: Text.ElideRight
                text: "Thông báo hệ thống"
            }
            Rectangle {
                objectName: "newPill"
                visible: card.bell.unread > 0
                anchors.left: title.right
                anchors.leftMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                width: pillText.implicitWidth + 16
                height: pillText.implicitHeight + 4
                radius: height / 2
                color: AppTheme.alpha(AppTheme.brand, 0.12)
                AppText {
                    id: pillText
                    anchors.centerIn: parent
                    font.pixelSize: AppTheme.scaled(11)
                    font.weight: Font.Bold
                    color: AppTheme.brand
                    text: card.bell.unread + " mới"
                }
            }
            Rectangle {
                id: markAll
                objectName: "markAllRead"
                visible: card.bell.rows.length > 0
                anchors.right: parent.right
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                width: markRow.implicitWidth + 16
                height: 32
                radius: 8
                color: markMouse.containsMouse ? AppTheme.alpha(AppTheme.brand, 0.08) : "transparent"
                Row {
                    id: markRow
                    anchors.centerIn: parent
                    spacing: 4
                    FrameIcon { name: "check-circle-outline"; size: 16; color: AppTheme.brand; anchors.verticalCenter: parent.verticalCenter }
                    AppText {
                        anchors.verticalCenter: parent.verticalCenter
                        font.pixelSize: AppTheme.scaled(12)
                        color: AppTheme.brand
                        text: "Đánh dấu đã đọc"
                    }
                }
                MouseArea {
                    id: markMouse
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: if (card.bell.shellState) card.bell.shellState.markAllSystemNotificationsRead()
                }
                FocusableArea {
                    objectName: "markAllReadKey"
                    anchors.fill: parent
                    radius: 8
                    name: "Đánh dấu đã đọc"
                    onActivated: if (card.bell.shellState) card.bell.shellState.markAllSystemNotificationsRead()
                }
            }
        }
        Rectangle { width: parent.width; height: 0.5; color: AppTheme.alpha(AppTheme.outlineVariant, 0.5) }

        // Nothing yet.
        Column {
            visible: card.bell.rows.length === 0
            width: parent.width
            topPadding: 32
            bottomPadding: 32
            spacing: 10
            FrameIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                name: "bell-outline"
                size: 40
                color: AppTheme.alpha(AppTheme.onSurfaceVariant, 0.4)
            }
            AppText {
                objectName: "noNotifications"
                anchors.horizontalCenter: parent.horizontalCenter
                font.pixelSize: AppTheme.scaled(14)
                color: AppTheme.onSurfaceVariant
                text: "Chưa có thông báo"
            }
        }

        Flickable {
            visible: card.bell.rows.length > 0
            width: parent.width
            height: Math.min(460, list.implicitHeight)
            contentHeight: list.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            Column {
                id: list
                width: parent.width
                Repeater {
                    model: card.bell.rows
                    delegate: Column {
                        id: notifRow
                        required property var modelData
                        required property int index
                        width: list.width
                        Rectangle {
                            visible: notifRow.index > 0
                            x: 72
                            width: parent.width - 72 - 12
                            height: 0.5
                            color: AppTheme.alpha(AppTheme.outlineVariant, 0.4)
                        }
                        NotifRow {
                            width: parent.width
                            notification: notifRow.modelData.notification
                            card: false
                            onTapped: {
                                card.bell.closeDropdown()
                                if (card.bell.shellState)
                                    card.bell.shellState.tapSystemNotification(notifRow.modelData.id, card.bell.wide)
                            }
                        }
                    }
                }
            }
        }

        Rectangle {
            visible: card.bell.rows.length > 0
            width: parent.width; height: 0.5
            color: AppTheme.alpha(AppTheme.outlineVariant, 0.5)
        }
        Item {
            objectName: "historyLink"
            visible: card.bell.rows.length > 0
            width: parent.width
            height: visible ? linkText.implicitHeight + 24 : 0
            AppText {
                id: linkText
                anchors.centerIn: parent
                font.pixelSize: AppTheme.scaled(13)
                font.weight: Font.DemiBold
                color: AppTheme.brand
                text: "Xem tất cả lịch sử hoạt động"
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: historyKey.activated()
            }
            FocusableArea {
                id: historyKey
                anchors.fill: parent
                radius: 8
                name: "Xem tất cả lịch sử hoạt động"
                onActivated: {
                    card.bell.closeDropdown()
                    if (card.bell.router)
                        card.bell.router.go("/inbox")
                }
            }
        }
    }
}
