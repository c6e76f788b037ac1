import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Inbox
import Kestrovane.Calendar

// The narrow layout: the title bar "Lịch" with the notifications bell, a plus button, the period header, the mode switch, the search,
// the report entry, and the month grid with the day list or the time grid. Horizontal swipes move
// the period; a pull past the top of the day list reads the events again.
Item {
    id: view

    required property CalendarPageState pageState
    required property Item host

    function push(route) { (view.host as CalendarPage).push(route) }

    objectName: "calendarMobileView"

    Rectangle {
        id: bar
        width: parent.width
        height: 56
        color: AppTheme.bar
        // The way back on a narrow window, where no rail or bottom bar shows beside this page: the page
        // it was opened from, or the "Khác" tab when it was opened on a wide window and then narrowed.
        CalendarActionButton {
            id: back
            objectName: "calendarBack"
            x: 8
            anchors.verticalCenter: parent.verticalCenter
            round: true
            iconName: "arrow-left"
            tooltip: "Quay lại"
            onClicked: {
                const router = (view.host as CalendarPage).router
                if (router !== null)
                    router.back()
            }
        }
        AppText {
            x: back.x + back.width + 8
            anchors.verticalCenter: parent.verticalCenter
            text: "Lịch"
            textFormat: Text.PlainText
            role: AppTheme.titleLarge
            font.weight: Font.Bold
        }
        SystemNotifBell {
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            router: (view.host as CalendarPage).router
        }
    }

    Column {
        id: topPart
        anchors.top: bar.bottom
        width: parent.width
        spacing: 6

        // The period header.
        Item {
            width: parent.width
            height: 44
            CalendarTitleButton {
                x: 8
                anchors.verticalCenter: parent.verticalCenter
                compact: true
                pageState: view.pageState
            }
            Row {
                anchors.right: parent.right
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                CalendarActionButton {
                    objectName: "calendarPrev"
                    round: true
                    iconName: "chevron-left"
                    tooltip: view.pageState.unitWord + " trước"
                    onClicked: view.pageState.shiftPeriod(-1)
                }
                CalendarActionButton {
                    objectName: "calendarNext"
                    round: true
                    iconName: "chevron-right"
                    tooltip: view.pageState.unitWord + " sau"
                    onClicked: view.pageState.shiftPeriod(1)
                }
                CalendarActionButton {
                    objectName: "calendarToday"
                    text: "Hôm nay"
                    onClicked: view.pageState.today()
                }
            }
        }
        CalendarViewModeSwitch { anchors.horizontalCenter: parent.horizontalCenter; pageState: view.pageState }
        // The same search as the wide sidebar's: a filter typed there shows here and can be cleared.
        CalendarSearchField { x: 16; width: parent.width - 32; pageState: view.pageState }
        DutyReportEntry {
            x: 16
            width: parent.width - 32
            pageState: view.pageState
            onOpened: (route) => view.push(route)
        }
    }

    Item {
        id: body
        anchors.top: topPart.bottom
        anchors.topMargin: 6
        anchors.bottom: parent.bottom
        width: parent.width

        Item {
            id: monthBody
            visible: view.pageState.mode === CalendarViewModeController.Month
            anchors.fill: parent
            Column {
                id: monthTop
                x: 8
                width: parent.width - 16
                AppMonthWeekdayRow { width: parent.width }
                AppMonthGrid {
                    id: compactGrid
                    objectName: "compactMonthGrid"
                    width: parent.width
                    month: view.pageState.month
                    selected: view.pageState.selectedDay
                    marksFor: {
                        const revision = view.pageState.revision
                        const state = view.pageState
                        return function (day) {
                            return state.marksFor(day, false).map(m => ({
                                color: m.color, label: m.label, struck: m.struck, revision: revision
                            }))
                        }
                    }
                    onTapped: (day) => view.pageState.select(day)
                    DragHandler {
                        objectName: "monthSwipe"
                        target: null
                        xAxis.enabled: true
                        yAxis.enabled: false
                        onActiveChanged: if (!active) view.pageState.swipe(centroid.velocity.x)
                    }
                }
                Rectangle { width: parent.width; height: 1; color: AppTheme.divider }
                DayEventHeadline { x: 8; width: parent.width - 16; pageState: view.pageState }
            }
            DayEventList {
                anchors.top: monthTop.bottom
                anchors.bottom: parent.bottom
                width: parent.width
                pageState: view.pageState
                pullToRefresh: true
                onOpened: (route) => view.push(route)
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
                    setSource("CalendarTimeGrid.qml", { pageState: view.pageState })
                else
                    source = ""
            }
            DragHandler {
                objectName: "gridSwipe"
                enabled: timeGrid.wanted
                target: null
                xAxis.enabled: true
                yAxis.enabled: false
                onActiveChanged: if (!active) view.pageState.swipe(centroid.velocity.x)
            }
        }
        Connections {
            target: timeGrid.item as CalendarTimeGrid
            function onOpened(route) { view.push(route) }
        }
    }

    RoundButton {
        id: fab
        objectName: "calendarFab"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        width: 48
        height: 48
        Accessible.name: "Tạo sự kiện"
        focusPolicy: Qt.StrongFocus
        Keys.onReturnPressed: fab.clicked()
        Keys.onEnterPressed: fab.clicked()
        onClicked: view.push("/calendar/new")
        contentItem: Text {
            text: Kit.icon("plus")
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            font.family: Kit.iconFontAvailable ? Kit.iconFontFamily : AppTheme.fontFamily
            font.pixelSize: 24 // fixed: icon button
            color: "white"
        }
        background: Rectangle {
            radius: 24
            color: CalendarKit.accent
            // 3 px off the button: a ring of the brand's green on the green button would not show.
            FocusRing {
                anchors.fill: parent
                anchors.margins: -3
                radius: 27
                shown: fab.visualFocus
            }
        }
    }
}
