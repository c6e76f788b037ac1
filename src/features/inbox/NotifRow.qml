import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Inbox

// One system notification as a row: a separate card in the inbox, a flat row in the top bar's dropdown.
// For a run of comments, `groupedCount` stands for its unread comments and `unread` for the run.
Item {
    id: row

    required property appNotification notification
    property int groupedCount: 0
    property bool unread: notification.isUnread
    property bool card: true
    signal tapped()

    readonly property color accent: InboxKit.accentColor(notification)
    readonly property string secondText: InboxKit.secondLine(notification, groupedCount, unread)
    readonly property real margin: card ? 6 : 0

    objectName: "notifRow"
    implicitWidth: 360
    implicitHeight: content.implicitHeight + 24 + 2 * margin

    Rectangle {
        id: background
        objectName: "notifRowBackground"
        anchors.fill: parent
        anchors.margins: row.margin
        radius: row.card ? 16 : 0
        color: row.unread ? (AppTheme.dark ? AppTheme.alpha(AppTheme.brand, 0.08) : InboxKit.unreadTint)
                          : (row.card ? (AppTheme.dark ? AppTheme.alpha(AppTheme.textPrimary, 0.04) : AppTheme.surface)
                                      : "transparent")
        border.width: row.card ? 1 : 0
        border.color: row.unread ? AppTheme.alpha(AppTheme.brand, 0.3) : AppTheme.alpha(AppTheme.outlineVariant, 0.6)
        // A light shadow under a card in the light theme.
        Rectangle {
            visible: row.card && !AppTheme.dark
            z: -1
            anchors.fill: parent
            anchors.topMargin: 2
            anchors.bottomMargin: -2
            radius: parent.radius
            color: AppTheme.alpha(AppTokens.shadowInk, 0.06)
        }
    }

    Row {
        id: content
        x: row.margin + 10
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width - 2 * row.margin - 20
        spacing: 10

        // The unread bar, or an equal blank in a read card.
        Rectangle {
            objectName: "unreadBar"
            visible: row.unread || row.card
            width: 4
            height: 40
            radius: 2
            anchors.verticalCenter: parent.verticalCenter
            color: row.unread ? InboxKit.green : "transparent"
            Rectangle {
                visible: row.unread
                anchors.fill: parent
                anchors.margins: -2
                radius: 4
                z: -1
                color: AppTheme.alpha(InboxKit.green, 0.25)
            }
        }
        Rectangle {
            width: 40; height: 40; radius: 20
            anchors.verticalCenter: parent.verticalCenter
            color: AppTheme.alpha(row.accent, 0.12)
            AppIcon {
                objectName: "accentIcon"
                anchors.centerIn: parent
                name: InboxKit.accentIcon(row.notification)
                size: 20
                color: row.accent
            }
        }
        Column {
            id: texts
            width: content.width - 4 - 40 - 2 * content.spacing - (dot.visible ? 18 : 0)
            anchors.verticalCenter: parent.verticalCenter
            spacing: 3
            AppText {
                objectName: "notifTitle"
                width: parent.width
                color: AppTheme.textPrimary
                font.pixelSize: AppTheme.scaled(13)
                font.weight: row.unread ? Font.Bold : Font.Medium
                maximumLineCount: 2
                wrapMode: Text.Wrap
                elide: Text.ElideRight
                text: row.notification.title
            }
            AppText {
                objectName: "notifSecondLine"
                visible: row.secondText !== ""
                width: parent.width
                font.pixelSize: AppTheme.scaled(12)
                color: AppTheme.textSecondary
                maximumLineCount: 2
                wrapMode: Text.Wrap
                elide: Text.ElideRight
                text: row.secondText
            }
            Row {
                spacing: 4
                AppIcon {
                    name: "clock"
                    size: 12
                    color: InboxKit.green
                    anchors.verticalCenter: parent.verticalCenter
                }
                AppText {
                    objectName: "notifTime"
                    font.pixelSize: AppTheme.scaled(11)
                    color: InboxKit.green
                    text: InboxKit.timeAgo(row.notification.createdAt, InboxKit.now)
                }
            }
        }
        Rectangle {
            id: dot
            objectName: "unreadDot"
            visible: !row.card && row.unread
            width: 8; height: 8; radius: 4
            anchors.verticalCenter: parent.verticalCenter
            color: InboxKit.green
        }
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: row.tapped()
    }
    FocusableArea {
        objectName: "notifRowKey"
        anchors.fill: parent
        anchors.margins: row.margin + 2
        radius: row.card ? 14 : 6
        name: row.notification.title
        onActivated: row.tapped()
    }
}
