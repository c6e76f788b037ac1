pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Calendar

// The selected day's list: the duty banner, then the event tiles (or the empty state, or a spinner
// while the event list is read). It always scrolls, so that a pull past the top refreshes (`pullToRefresh`).
Item {
    id: list

    required property CalendarPageState pageState
    property bool pullToRefresh: false
    property bool refreshing: false
    readonly property var banner: pageState.banner
    signal opened(string route)

    objectName: "dayEventList"

    // The duty feature's swap sheet, loaded by the URL its source names (the calendar does not import
    // the duty views), started at the selected day.
    function openSwapSheet() {
        const request = list.pageState.swapSheet()
        if (!request.url)
            return
        const content = Qt.createComponent(request.url)
        if (content.status !== Component.Ready) {
            console.warn("swap sheet:", content.errorString())
            return
        }
        const sheet = Sheets.showAdaptiveSheet(list, content,
            { isScrollControlled: true, useSafeArea: true, showDragHandle: true, dialogMaxHeight: 560 }, null)
        if (sheet && sheet.contentRoot)
            sheet.contentRoot.start(request.rosterId, request.fromDate)
    }

    Connections {
        target: list.pageState
        function onRefreshed() { list.refreshing = false }
    }

    BusyIndicator {
        objectName: "dayListSpinner"
        anchors.centerIn: parent
        visible: running
        running: list.pageState.loading || list.refreshing
    }

    Flickable {
        id: flick
        anchors.fill: parent
        visible: !list.pageState.loading
        clip: true
        contentHeight: Math.max(height + 1, column.height)
        boundsBehavior: list.pullToRefresh ? Flickable.DragOverBounds : Flickable.StopAtBounds
        onDragEnded: {
            if (list.pullToRefresh && contentY < -64 && !list.refreshing) {
                list.refreshing = true
                list.pageState.refresh()
            }
        }
        ScrollBar.vertical: AppScrollBar {}

        Column {
            id: column
            width: flick.width

            DutyDayBanner {
                width: parent.width
                visible: list.banner.name !== undefined
                height: visible ? implicitHeight : 0
                mark: list.banner
                onOpened: list.opened(list.banner.route)
                onSwapRequested: list.openSwapSheet()
            }
            EmptyState {
                objectName: "dayEmptyState"
                visible: list.pageState.tiles.length === 0
                width: parent.width
                height: visible ? implicitHeight + 32 : 0
                icon: "calendar"
                title: "Không có lịch nào trong ngày này"
                subtitle: "Bấm \"Tạo lịch\" để lên lịch họp hoặc kế hoạch."
            }
            Repeater {
                model: list.pageState.tiles
                delegate: Column {
                    id: row
                    required property var modelData
                    required property int index
                    width: column.width
                    Rectangle {
                        visible: row.index > 0
                        x: 12
                        width: parent.width - 24
                        height: 1
                        color: AppTheme.divider
                    }
                    EventTile {
                        width: parent.width
                        entry: row.modelData
                        onTapped: list.opened("/calendar/" + row.modelData.eventId)
                    }
                }
            }
        }
    }
}
