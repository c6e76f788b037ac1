pragma ComponentBehavior: Bound
import QtQuick
import Kestrovane.App
import Kestrovane.Theme
import Kestrovane.Widgets

// The narrow layout's five tabs (branches 0, 1, 2, 5, 3), with red badges on the first three.
Rectangle {
    id: bar

    objectName: "bottomNavBar"
    property int branch: 1
    property int notifUnread: 0
    property int chatUnread: 0
    property int taskCount: 0
    signal tabTapped(int tab)

    readonly property int selectedTab: Frame.narrowTabForBranch(branch)
    readonly property var tabs: [
        { label: "Bot", icon: "chip", badge: notifUnread },
        { label: "Chat", icon: "forum", badge: chatUnread },
        { label: "Nhiệm vụ", icon: "check-circle", badge: taskCount },
        { label: "Tài liệu", icon: "file-document", badge: 0 },
        { label: "Khác", icon: "view-grid", badge: 0 }
    ]

    implicitHeight: AppTheme.bottomBarHeight
    color: AppTheme.bar

    Rectangle {
        width: parent.width
        height: 0.5
        color: AppTheme.alpha(AppTheme.outlineVariant, 0.5)
    }

    Row {
        anchors.fill: parent
        anchors.topMargin: 0.5
        Repeater {
            model: bar.tabs
            delegate: Item {
                id: tab
                required property int index
                required property var modelData
                readonly property bool selected: index === bar.selectedTab
                objectName: "tab" + index
                width: bar.width / bar.tabs.length
                height: parent.height

                // No selection pill: the colour and weight tell the selected tab.
                Item {
                    id: iconBox
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: 9
                    width: 26; height: 26
                    FrameIcon {
                        anchors.centerIn: parent
                        name: tab.selected ? tab.modelData.icon : tab.modelData.icon + "-outline"
                        size: tab.selected ? 26 : 25
                        color: tab.selected ? AppTheme.brand : AppTheme.textSecondary
                    }
                    // Beside the icon's upper right corner, not over it.
                    CountBadge {
                        objectName: "tabBadge"
                        x: iconBox.width - 4
                        y: -6
                        count: tab.modelData.badge
                        cap: 5
                    }
                }
                AppText {
                    objectName: "tabLabel"
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: 40
                    role: AppTheme.labelSmall
                    font.pixelSize: AppTheme.scaled(11)
                    font.letterSpacing: -0.1
                    font.weight: tab.selected ? Font.Bold : Font.Medium
                    color: tab.selected ? AppTheme.brand : AppTheme.textSecondary
                    text: tab.modelData.label
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: bar.tabTapped(tab.index)
                }
                FocusableArea {
                    anchors.fill: parent
                    radius: 0
                    name: tab.modelData.label
                    onActivated: bar.tabTapped(tab.index)
                }
            }
        }
    }
}
