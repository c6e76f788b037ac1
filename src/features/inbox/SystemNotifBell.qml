import QtQuick
import Kestrovane.Views
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Inbox

// The bell of the narrow app bars: the number of unread system notifications ("99+" above 99, nothing
// at 0); a press opens the inbox.
Item {
    id: bell

    property AppRouter router
    SystemNotifsWatch { id: storeWatch }
    readonly property SystemNotifsNotifier store: storeWatch.value
    property int unread: store ? store.unreadCount : 0

    objectName: "systemNotifBell"
    implicitWidth: 40
    implicitHeight: 40

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: mouse.containsMouse ? AppTheme.alpha(AppTheme.textPrimary, 0.06) : "transparent"
    }
    AppIcon {
        anchors.centerIn: parent
        name: "bell"
        size: 22
        color: AppTheme.onSurfaceVariant
    }
    CountBadge {
        objectName: "bellBadge"
        x: parent.width - width + 2
        y: 0
        count: bell.unread
        cap: 99
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: if (bell.router) bell.router.push("/inbox")
    }
    AppToolTip {
        visible: mouse.containsMouse
        text: "Thông báo hệ thống"
    }
}
