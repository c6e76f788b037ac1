pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Window
import QtQuick.Controls.Basic
import Kestrovane.Views
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Inbox

// "/inbox": the system notifications, newest first, runs of comments on one task merged into one card.
// Narrow windows get an app bar with "Đánh dấu đã đọc" while anything is unread; wide ones are framed by
// the top bar, whose dropdown has its own action.
Rectangle {
    id: page

    property AppRouter router
    property var routeArgs: ({})
    property var routeExtra

    InboxRunsWatch { id: runsWatch }
    readonly property InboxRunsModel runs: runsWatch.value
    readonly property bool wide: Kit.isWideLayout(Window.width)

    objectName: "systemNotificationsPage"
    color: AppTheme.pageBackground

    Item {
        id: appBar
        objectName: "inboxAppBar"
        visible: !page.wide
        width: parent.width
        height: visible ? 56 : 0
        AppText {
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            role: AppTheme.headlineSmall
            font.weight: Font.Bold
            text: "Thông báo"
        }
        Rectangle {
            objectName: "markAllReadButton"
            visible: page.runs !== null && page.runs.hasUnread
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            width: markRow.implicitWidth + 20
            height: 36
            radius: 18
            color: markMouse.containsMouse ? AppTheme.alpha(InboxKit.green, 0.08) : "transparent"
            Row {
                id: markRow
                anchors.centerIn: parent
                spacing: 6
                AppIcon { name: "success"; size: 18; color: InboxKit.green; anchors.verticalCenter: parent.verticalCenter }
                AppText {
                    anchors.verticalCenter: parent.verticalCenter
                    font.weight: Font.DemiBold
                    color: InboxKit.green
                    text: "Đánh dấu đã đọc"
                }
            }
            MouseArea {
                id: markMouse
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: if (page.runs) page.runs.markAllRead()
            }
        }
    }

    EmptyState {
        objectName: "inboxEmpty"
        visible: page.runs === null || page.runs.count === 0
        anchors.top: appBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        icon: "bell"
        title: "Hộp thư thông báo trống"
        subtitle: "Các cập nhật về nhiệm vụ, bình luận và hoạt động hệ thống sẽ xuất hiện tại đây để bạn không bỏ lỡ."
    }

    ListView {
        id: list
        objectName: "inboxList"
        visible: page.runs !== null && page.runs.count > 0
        anchors.top: appBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 8
        clip: true
        model: page.runs
        ScrollBar.vertical: AppScrollBar {}
        delegate: Item {
            id: cell
            required property int index
            required property appNotification notification
            required property int groupedCount
            required property bool unread
            width: ListView.view.width
            height: card.implicitHeight
            NotifRow {
                id: card
                width: parent.width
                notification: cell.notification
                groupedCount: cell.groupedCount
                unread: cell.unread
                card: true
                onTapped: if (page.runs) page.runs.tap(cell.index, page.wide)
            }
        }
    }
}
