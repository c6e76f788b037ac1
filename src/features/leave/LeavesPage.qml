pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Window
import QtQuick.Controls.Basic
import Kestrovane.Views
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Leave

// "/leaves": every leave request the user may read, newest first, in four status tabs with a search and
// a date filter over all of them; inside a tab, collapsible sections of the requests the user approves,
// their own and the others'. "Tạo đơn" opens the form, a row the request.
Rectangle {
    id: page

    property AppRouter router
    property var routeArgs: ({})
    property var routeExtra
    readonly property bool wide: Kit.isWideLayout(Window.width)

    function toneColor(tone) {
        return [AppTheme.brand, AppTheme.danger, AppTheme.textSecondary, AppTokens.warning][tone]
    }

    objectName: "leavesPage"
    color: AppTheme.pageBackground

    LeavesPageState { id: leaves }

    // The desktop's pull to refresh: F5 (or Ctrl+R) reads the list again.
    Shortcut {
        sequences: ["F5", "Ctrl+R"]
        enabled: page.visible
        onActivated: leaves.refresh()
    }

    Rectangle {
        id: bar
        width: parent.width
        height: header.y + header.height
        color: AppTheme.bar

        Item {
            id: titleRow
            width: parent.width
            height: 56
            LeaveIconButton {
                id: back
            objectName: "pageBackButton"
                x: 8
                anchors.verticalCenter: parent.verticalCenter
                // On a narrow window also when it was opened from the wide rail: it leads to "Khác".
                visible: page.router !== null && (page.router.canPop || (!page.wide && page.router.canGoBack))
                iconName: "arrow-left"
                tooltip: "Quay lại"
                onClicked: page.router.back()
            }
            AppText {
                x: back.visible ? back.x + back.width + 8 : 16
                anchors.verticalCenter: parent.verticalCenter
                text: "Đơn xin phép"
                role: AppTheme.titleLarge
                font.weight: Font.Bold
            }
            LeaveIconButton {
                objectName: "leavesRefresh"
                anchors.right: parent.right
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                visible: !leaves.refreshing
                iconName: "refresh"
                tooltip: "Làm mới"
                onClicked: leaves.refresh()
            }
            BusyIndicator {
                objectName: "leavesRefreshing"
                anchors.right: parent.right
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                width: 32
                height: 32
                running: leaves.refreshing
                visible: running
            }
        }
        Column {
            id: header
            x: 12
            y: titleRow.height
            width: parent.width - 24
            spacing: 8
            Row {
                width: parent.width
                spacing: 8
                TextField {
                    id: search
                    objectName: "leavesSearch"
                    width: parent.width - filterButton.width - 8
                    leftPadding: 36
                    rightPadding: clear.visible ? 36 : 12
                    placeholderText: "Tìm theo loại đơn, lý do, tên người"
                    color: AppTheme.textPrimary
                    placeholderTextColor: AppTheme.textSecondary
                    font.family: AppTheme.fontFamily
                    font.pixelSize: AppTheme.bodyMedium.size
                    selectByMouse: true
                    onTextChanged: leaves.setSearchText(text)
                    background: Rectangle {
                        radius: 20
                        color: AppTheme.surfaceContainerLow
                        border.color: search.activeFocus ? AppTheme.brand : AppTheme.border
                    }
                    AppIcon { x: 10; anchors.verticalCenter: parent.verticalCenter; name: "search"; size: 18; color: AppTheme.textSecondary }
                    LeaveIconButton {
                        id: clear
                        objectName: "leavesSearchClear"
                        anchors.right: parent.right
                        anchors.rightMargin: 4
                        anchors.verticalCenter: parent.verticalCenter
                        visible: search.text !== ""
                        iconName: "close"
                        tooltip: "Xoá"
                        onClicked: search.clear()
                    }
                }
                LeaveIconButton {
                    id: filterButton
                    objectName: "leavesFilter"
                    anchors.verticalCenter: parent.verticalCenter
                    iconName: "calendar-month"
                    tooltip: "Lọc theo thời gian"
                    tint: leaves.filterActive ? AppTheme.brand : AppTheme.textSecondary
                    onClicked: leaves.pickDateFilter(page)
                }
            }
            Rectangle {
                objectName: "leavesFilterChip"
                visible: leaves.filterActive
                width: chipRow.implicitWidth + 16
                height: visible ? 32 : 0
                radius: 16
                color: AppTheme.alpha(AppTheme.brand, 0.12)
                border.color: AppTheme.brand
                property string text: leaves.filterLabel
                Row {
                    id: chipRow
                    x: 8
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 6
                    AppIcon { anchors.verticalCenter: parent.verticalCenter; name: "calendar"; size: 16; color: AppTheme.brand }
                    AppText {
                        anchors.verticalCenter: parent.verticalCenter
                        text: leaves.filterLabel
                        color: AppTheme.brand
                        font.weight: Font.Bold
                        MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: leaves.pickDateFilter(page) }
                    }
                    LeaveIconButton {
                        objectName: "leavesFilterClear"
                        anchors.verticalCenter: parent.verticalCenter
                        size: 24
                        iconName: "close"
                        tooltip: "Bỏ lọc"
                        tint: AppTheme.brand
                        onClicked: leaves.clearFilter()
                    }
                }
            }
            ArrowTabBar {
                id: tabs
                objectName: "leavesTabs"
                width: parent.width
                currentIndex: leaves.currentTab
                onCurrentIndexChanged: leaves.currentTab = currentIndex
                onTabChosen: index => leaves.currentTab = index
                background: Item {}
                Repeater {
                    model: page.wide ? ["Tất cả", "Đã phê duyệt", "Chờ phê duyệt", "Từ chối / Đã huỷ"]
                                     : ["Tất cả", "Đã duyệt", "Chờ duyệt", "Từ chối/Huỷ"]
                    delegate: TabButton {
                        id: tabButton
                        required property string modelData
                        required property int index
                        objectName: "leavesTab"
                        width: implicitWidth
                        text: modelData
                        contentItem: AppText {
                            text: tabButton.text
                            horizontalAlignment: Text.AlignHCenter
                            color: tabButton.checked ? AppTheme.brand : AppTheme.textSecondary
                            font.weight: tabButton.checked ? Font.Bold : Font.Normal
                        }
                        background: Rectangle {
                            color: "transparent"
                            Rectangle {
                                anchors.bottom: parent.bottom
                                width: parent.width
                                height: 3
                                color: tabButton.checked ? AppTheme.brand : "transparent"
                            }
                            FocusRing { anchors.fill: parent; shown: tabButton.visualFocus }
                        }
                    }
                }
            }
        }
    }

    BusyIndicator {
        anchors.centerIn: list
        running: leaves.status === LeavesPageState.Loading
        visible: running
    }
    Column {
        objectName: "leavesError"
        anchors.centerIn: list
        visible: leaves.status === LeavesPageState.Failed
        spacing: 12
        AppText { anchors.horizontalCenter: parent.horizontalCenter; text: "Không tải được danh sách đơn."; color: AppTheme.textSecondary }
        AppDialogButton { anchors.horizontalCenter: parent.horizontalCenter; text: "Thử lại"; onClicked: leaves.retry() }
    }
    Column {
        objectName: "leavesEmpty"
        x: (parent.width - width) / 2
        y: list.y + 100
        width: Math.min(parent.width - 32, 360)
        visible: leaves.status === LeavesPageState.Ready && leaves.empty
        spacing: 8
        AppIcon { anchors.horizontalCenter: parent.horizontalCenter; name: leaves.filtering ? "search" : "calendar"; size: 48; color: AppTheme.textFaint }
        AppText {
            objectName: "leavesEmptyTitle"
            anchors.horizontalCenter: parent.horizontalCenter
            text: leaves.filtering ? "Không tìm thấy đơn nào" : "Chưa có đơn nào"
            font.weight: Font.Bold
        }
        AppText {
            anchors.horizontalCenter: parent.horizontalCenter
            text: leaves.filtering ? "Thử từ khoá khác" : "Bấm \"Tạo đơn\" để xin phép"
            color: AppTheme.textSecondary
        }
    }

    ListView {
        id: list
        objectName: "leavesList"
        anchors.top: bar.bottom
        anchors.bottom: parent.bottom
        width: Math.min(parent.width, page.wide ? 900 : parent.width)
        x: (parent.width - width) / 2
        visible: leaves.status === LeavesPageState.Ready
        clip: true
        topMargin: 8
        bottomMargin: 90
        model: leaves.items
        // Pulled down past the top (also when empty), the list is read again.
        boundsBehavior: Flickable.DragOverBounds
        onDragEnded: if (contentY < -topMargin - 64) leaves.refresh()
        ScrollBar.vertical: AppScrollBar {}
        delegate: Item {
            id: entry
            required property var modelData
            width: ListView.view.width
            height: modelData.isHeader ? 40 : 76

            Item {
                objectName: "leavesSectionHeader"
                visible: entry.modelData.isHeader
                anchors.fill: parent
                property string text: entry.modelData.header || ""
                AppText {
                    x: 16
                    anchors.verticalCenter: parent.verticalCenter
                    text: entry.modelData.header || ""
                    role: AppTheme.labelMedium
                    font.weight: Font.Bold
                    color: AppTheme.textSecondary
                }
                AppIcon {
                    anchors.right: parent.right
                    anchors.rightMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    name: "chevron-down"
                    size: 20
                    color: AppTheme.textSecondary
                    rotation: entry.modelData.collapsed ? 180 : 0
                    Behavior on rotation { NumberAnimation { duration: 180 } }
                }
                MouseArea {
                    anchors.fill: parent
                    enabled: entry.modelData.isHeader
                    onClicked: leaves.toggleSection(leaves.currentTab, entry.modelData.label)
                }
                FocusableArea {
                    anchors.fill: parent
                    enabled: entry.modelData.isHeader
                    name: entry.modelData.header || ""
                    onActivated: leaves.toggleSection(leaves.currentTab, entry.modelData.label)
                }
            }

            Rectangle {
                objectName: "leaveRow"
                visible: !entry.modelData.isHeader
                property string title: entry.modelData.typeLabel || ""
                property string person: entry.modelData.person || ""
                property string statusText: entry.modelData.statusLabel || ""
                anchors.fill: parent
                anchors.leftMargin: 8
                anchors.rightMargin: 8
                radius: 12
                color: rowMouse.containsMouse ? AppTheme.alpha(AppTheme.brand, 0.05) : "transparent"
                Rectangle {
                    id: badge
                    x: 8
                    anchors.verticalCenter: parent.verticalCenter
                    width: 40
                    height: 40
                    radius: 20
                    color: AppTheme.alpha(AppTheme.brand, 0.12)
                    AppIcon { anchors.centerIn: parent; name: entry.modelData.typeIcon || ""; size: 20; color: AppTheme.brand }
                }
                Column {
                    anchors.left: badge.right
                    anchors.leftMargin: 12
                    anchors.right: pill.left
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    AppText { width: parent.width; text: entry.modelData.typeLabel || ""; font.weight: Font.DemiBold; color: AppTheme.textPrimary; elide: Text.ElideRight }
                    AppText { width: parent.width; text: entry.modelData.range || ""; role: AppTheme.labelSmall; color: AppTheme.textSecondary; elide: Text.ElideRight }
                    AppText { width: parent.width; text: entry.modelData.person || ""; role: AppTheme.labelSmall; color: AppTheme.textSecondary; elide: Text.ElideRight }
                }
                Rectangle {
                    id: pill
                    anchors.right: parent.right
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    width: pillText.implicitWidth + 16
                    height: 24
                    radius: 12
                    color: AppTheme.alpha(page.toneColor(entry.modelData.tone || 0), 0.14)
                    AppText {
                        id: pillText
                        anchors.centerIn: parent
                        text: entry.modelData.statusLabel || ""
                        role: AppTheme.labelSmall
                        font.weight: Font.Bold
                        color: page.toneColor(entry.modelData.tone || 0)
                    }
                }
                MouseArea {
                    id: rowMouse
                    anchors.fill: parent
                    enabled: !entry.modelData.isHeader
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: if (page.router) page.router.push("/leaves/" + entry.modelData.id)
                }
                FocusableArea {
                    anchors.fill: parent
                    enabled: !entry.modelData.isHeader
                    name: entry.modelData.typeLabel || ""
                    onActivated: if (page.router) page.router.push("/leaves/" + entry.modelData.id)
                }
            }
        }
    }

    AppDialogButton {
        objectName: "leavesCreate"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 20
        text: "+  Tạo đơn"
        Accessible.name: "Tạo đơn"
        onClicked: if (page.router) page.router.push("/leaves/new")
    }
}
