import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Calendar

// The wide layout: a 300-pixel sidebar (month, compact grid, report entry, search, the selected day's
// list), a divider and the main pane (header and the month grid or the time grid).
Item {
    id: view

    required property CalendarPageState pageState
    required property Item host

    function push(route) { (view.host as CalendarPage).push(route) }

    objectName: "calendarDesktopView"

    // ---- sidebar ----
    // The sidebar and the main pane's body clip what they hold (nothing of theirs reaches out): the
    // search for what lies under the pointer then skips the one it is not over, with its days.
    Item {
        id: sidebar
        objectName: "calendarSidebar"
        width: 300
        height: parent.height
        clip: true

        Column {
            id: sideTop
            x: 16
            y: 12
            width: parent.width - 32
            spacing: 10

            Item {
                width: parent.width
                height: 32
                AppText {
                    objectName: "sidebarMonthTitle"
                    anchors.verticalCenter: parent.verticalCenter
                    text: view.pageState.monthTitle
                    textFormat: Text.PlainText
                    role: AppTheme.titleSmall
                    font.weight: Font.Bold
                }
                Row {
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 4
                    CalendarActionButton {
                        objectName: "sidebarPrev"
                        round: true
                        iconName: "chevron-left"
                        tooltip: "Tháng trước"
                        onClicked: view.pageState.shiftMonth(-1)
                    }
                    CalendarActionButton {
                        objectName: "sidebarNext"
                        round: true
                        iconName: "chevron-right"
                        tooltip: "Tháng sau"
                        onClicked: view.pageState.shiftMonth(1)
                    }
                }
            }
            AppMonthWeekdayRow { width: parent.width }
            AppMonthGrid {
                objectName: "sidebarMonthGrid"
                width: parent.width
                month: view.pageState.month
                selected: view.pageState.selectedDay
                onTapped: (day) => view.pageState.select(day)
            }
            DutyReportEntry {
                pageState: view.pageState
                width: parent.width
                onOpened: (route) => view.push(route)
            }
            CalendarSearchField { width: parent.width; pageState: view.pageState }
            DayEventHeadline { pageState: view.pageState; width: parent.width }
        }
        DayEventList {
            anchors.top: sideTop.bottom
            anchors.topMargin: 6
            anchors.bottom: parent.bottom
            width: parent.width
            pageState: view.pageState
            onOpened: (route) => view.push(route)
        }
    }
    Rectangle {
        id: divider
        x: sidebar.width
        width: 1
        height: parent.height
        color: AppTheme.divider
    }

    // ---- main pane ----
    Item {
        id: mainPane
        objectName: "calendarMain"
        anchors.left: divider.right
        anchors.right: parent.right
        height: parent.height

        Row {
            id: header
            x: 16
            y: 10
            height: 40
            spacing: 8
            CalendarActionButton {
                objectName: "calendarToday"
                anchors.verticalCenter: parent.verticalCenter
                outlined: true
                text: "Hôm nay"
                onClicked: view.pageState.today()
            }
            CalendarActionButton {
                objectName: "calendarPrev"
                anchors.verticalCenter: parent.verticalCenter
                round: true
                iconName: "chevron-left"
                tooltip: view.pageState.unitWord + " trước"
                onClicked: view.pageState.shiftPeriod(-1)
            }
            CalendarActionButton {
                objectName: "calendarNext"
                anchors.verticalCenter: parent.verticalCenter
                round: true
                iconName: "chevron-right"
                tooltip: view.pageState.unitWord + " sau"
                onClicked: view.pageState.shiftPeriod(1)
            }
            CalendarTitleButton { anchors.verticalCenter: parent.verticalCenter; pageState: view.pageState }
        }
        Row {
            anchors.right: parent.right
            anchors.rightMargin: 16
            y: 14
            spacing: 12
            CalendarViewModeSwitch { pageState: view.pageState }
            // The desktop's pull to refresh (F5 or Ctrl+R on the page does the same).
            CalendarActionButton {
                objectName: "calendarRefresh"
                anchors.verticalCenter: parent.verticalCenter
                round: true
                enabled: !view.pageState.loading
                iconName: "refresh"
                tooltip: "Làm mới"
                onClicked: view.pageState.refresh()
            }
            CalendarActionButton {
                objectName: "calendarCreate"
                filled: true
                iconName: "plus"
                text: "Tạo sự kiện"
                onClicked: view.push("/calendar/new")
            }
        }

        Item {
            id: body
            clip: true
            anchors.top: header.bottom
            anchors.topMargin: 10
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom

            Column {
                visible: view.pageState.mode === CalendarViewModeController.Month
                anchors.fill: parent
                AppMonthWeekdayRow { id: weekdays; width: parent.width; large: true }
                AppMonthGrid {
                    objectName: "fullMonthGrid"
                    width: parent.width
                    height: parent.height - weekdays.height
                    expand: true
                    variant: MonthGridDays.Full
                    month: view.pageState.month
                    selected: view.pageState.selectedDay
                    markSource: view.pageState.fullMarks
                    marksFor: {
                        const revision = view.pageState.revision
                        const state = view.pageState
                        return function (day) {
                            return state.marksFor(day, true).map(m => ({
                                color: m.color, label: m.label, struck: m.struck,
                                onTap: m.route !== "" ? function () { view.push(m.route) } : undefined,
                                revision: revision
                            }))
                        }
                    }
                    onTapped: (day) => view.pageState.select(day)
                }
            }
            // Built only in the week and day modes: hidden, its hours and columns would cost the month view.
            Loader {
                id: timeGrid
                readonly property bool wanted: view.pageState.mode !== CalendarViewModeController.Month
                anchors.fill: parent
                onWantedChanged: show()
                Component.onCompleted: show()
                function show() {
                    if (wanted)
                        setSource("CalendarTimeGrid.qml", { pageState: view.pageState, slotTaps: true })
                    else
                        source = ""
                }
            }
            Connections {
                target: timeGrid.item as CalendarTimeGrid
                function onOpened(route) { view.push(route) }
                function onFullForm(draft) { (view.host as CalendarPage).pushWith("/calendar/new", draft) }
            }
        }
    }
}
