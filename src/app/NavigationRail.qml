import QtQuick
import Kestrovane.Views
import Kestrovane.App
import Kestrovane.Theme
import Kestrovane.Widgets

// The wide layout's navigation rail: the main destinations and the system ones with live badges, the
// administration entry for administrators only, and the program's version at the foot.
Rectangle {
    id: rail

    objectName: "navigationRail"
    property string path
    property AppRouter router

    readonly property ShellState shellState: shellStateWatch.value

    ShellStateWatch { id: shellStateWatch }
    readonly property ExpandSignalNotifier expandSignal: expandSignalWatch.value
    SidebarExpandWatch { id: expandSignalWatch }
    readonly property int selectedIndex: Frame.railSelectedIndex(path)
    readonly property bool isAdmin: shellState !== null && shellState.isAdmin

    // A badge count by its key (ShellState.badges); 0 while unknown or loading (-1).
    function count(name) {
        return shellState !== null ? Math.max(0, shellState.badges[name] ?? 0) : 0
    }
    function go(location, signal) {
        if (signal && expandSignal !== null)
            expandSignal.signal()
        if (router !== null)
            router.go(location)
    }

    width: 200
    color: AppTheme.bar
    // Everything it shows lies inside it (tooltips and menus are popups): clipped, the search for what
    // lies under the pointer passes the rail without visiting its items while the pointer is elsewhere.
    clip: true

    // Keeps the features' rail services alive while the rail is shown.
    ShellKeepAlive {
        rail: true
    }

    Column {
        id: items
        width: parent.width
        y: 8

        Item {
            width: parent.width
            height: section5.implicitHeight + 8
            SectionLabel {
                id: section5
                x: 16
                y: 6
                width: parent.width - 32
                text: "Chính"
            }
        }
        NavItem {
            objectName: "railBot"
            width: parent.width
            icon: "chip"; label: "Thông báo Bot"
            badge: rail.count("notifUnread")
            selected: rail.selectedIndex === 0
            onTapped: rail.go("/notifications", true)
        }
        NavItem {
            objectName: "railChat"
            width: parent.width
            icon: "forum"; label: "Tin nhắn"
            badge: rail.count("chatUnread")
            selected: rail.selectedIndex === 1
            onTapped: rail.go("/chat", true)
        }
        NavItem {
            objectName: "railTasks"
            width: parent.width
            icon: "check-circle"; label: "Nhiệm vụ"
            badge: rail.count("taskCount")
            selected: rail.selectedIndex === 2
            onTapped: rail.go("/tasks", true)
        }
        NavItem {
            objectName: "railDocuments"
            width: parent.width
            icon: "file-document"; label: "Tài liệu"
            selected: rail.selectedIndex === 3
            onTapped: rail.go("/documents", false)
        }
        NavItem {
            objectName: "railLeaves"
            width: parent.width
            icon: "calendar-month"; label: "Đơn xin phép"
            badge: rail.count("pendingApprovals")
            selected: rail.path.startsWith("/leaves")
            onTapped: rail.go("/leaves", false)
        }
        NavItem {
            objectName: "railCalendar"
            width: parent.width
            icon: "calendar"; label: "Lịch"
            badge: rail.count("todayEvents")
            selected: rail.path.startsWith("/calendar")
            onTapped: rail.go("/calendar", false)
        }

        Item { width: 1; height: 4 }
        Rectangle {
            x: 16
            width: parent.width - 32
            height: 0.5
            color: AppTheme.alpha(AppTheme.outlineVariant, 0.5)
        }
        Item { width: 1; height: 4 }
        Item {
            width: parent.width
            height: section8.implicitHeight + 8
            SectionLabel {
                id: section8
                x: 16
                y: 6
                width: parent.width - 32
                text: "Hệ thống"
            }
        }
        NavItem {
            objectName: "railAssistant"
            width: parent.width
            icon: "creation"; label: "Trợ lý AI"
            selected: rail.path.startsWith("/assistant")
            onTapped: rail.go("/assistant", false)
        }
        NavItem {
            objectName: "railSettings"
            width: parent.width
            icon: "cog"; label: "Cài đặt"
            selected: rail.selectedIndex === 4
            onTapped: rail.go("/settings", false)
        }
        NavItem {
            objectName: "railAdmin"
            width: parent.width
            visible: rail.isAdmin
            height: visible ? implicitHeight : 0
            icon: "shield-check"; label: "Quản trị"
            selected: rail.selectedIndex === 5
            onTapped: rail.go("/admin", false)
        }
    }

    Column {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        readonly property string version: rail.shellState !== null ? rail.shellState.appVersion : ""

        Rectangle {
            visible: parent.version !== ""
            x: 16
            width: parent.width - 32
            height: 1
            color: AppTheme.alpha(AppTheme.outlineVariant, 0.3)
        }
        Item { width: 1; height: 8 }
        AppText {
            objectName: "railVersion"
            visible: parent.version !== ""
            x: 16
            role: AppTheme.labelSmall
            color: AppTheme.alpha(AppTheme.onSurfaceVariant, 0.45)
            font.letterSpacing: 0.2
            text: parent.version
        }
        Item { width: 1; height: parent.version !== "" ? 16 : 0 }
    }
}
