pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Window
import QtQuick.Controls.Basic
import Kestrovane.Views
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Calendar
import Kestrovane.Duty

// "/duty-roster/:id/report": the duty report of one roster for a week, a month or a custom range, for
// those who may see it: the figures, the daily chart, each person's rate, the bonuses and penalties, and
// for the roster's manager the missed duties that can be excused.
Rectangle {
    id: page

    property AppRouter router
    property var routeArgs: ({})
    property var routeExtra
    readonly property bool wide: Kit.isWideLayout(Window.width)

    objectName: "dutyRosterReportPage"
    color: AppTheme.pageBackground

    DutyReportState {
        id: reportState
        rosterId: page.routeArgs && page.routeArgs.id ? String(page.routeArgs.id) : ""
        dark: AppTheme.dark
        onFinished: (message, failed) => {
            if (failed)
                ToastController.showAppError(message)
            else
                ToastController.showAppSuccess(message)
        }
    }

    Component {
        id: excuseDialog
        DutyExcuseDialog {}
    }
    function askExcuse(log) {
        const dialog = excuseDialog.createObject(page, { prompt: log.prompt })
        dialog.finished.connect(function (reason) {
            if (typeof reason === "string" && reason !== "")
                reportState.excuse(log.id, reason)
            dialog.destroy()
        })
        dialog.open()
    }

    Rectangle {
        id: bar
        width: parent.width
        height: 56
        color: AppTheme.bar
        CalendarActionButton {
            id: back
            objectName: "pageBackButton"
            focusPolicy: Qt.TabFocus
            x: 8
            anchors.verticalCenter: parent.verticalCenter
            visible: page.router !== null && page.router.canPop
            round: true
            iconName: "arrow-left"
            tooltip: "Quay lại"
            onClicked: page.router.pop()
        }
        AppText {
            x: back.visible ? back.x + back.width + 8 : 16
            anchors.verticalCenter: parent.verticalCenter
            text: "Báo cáo trực nhật"
            role: AppTheme.titleLarge
            font.weight: Font.Bold
        }
    }

    readonly property bool showBody: reportState.access === DutyReportState.Granted && reportState.logsStatus === DutyReportState.Ready
    BusyIndicator {
        anchors.centerIn: parent
        running: reportState.access === DutyReportState.Checking
                 || (reportState.access === DutyReportState.Granted && reportState.logsStatus === DutyReportState.Loading)
        visible: running
    }
    AppText {
        objectName: "dutyReportMessage"
        anchors.centerIn: parent
        width: Math.min(parent.width - 32, implicitWidth)
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        visible: text !== ""
        text: reportState.access === DutyReportState.CheckFailed ? "Không kiểm tra được quyền xem."
            : reportState.access === DutyReportState.Denied ? "Bạn không có quyền xem báo cáo lịch trực này."
            : reportState.access === DutyReportState.Granted && reportState.logsStatus === DutyReportState.Failed ? "Không tải được dữ liệu."
            : ""
        color: AppTheme.textSecondary
    }

    Flickable {
        id: flick
        anchors.top: bar.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        visible: reportState.access === DutyReportState.Granted
        contentHeight: layout.height + 32
        clip: true
        ScrollBar.vertical: AppScrollBar {}

        Item {
            id: layout
            readonly property real fullWidth: Math.min(flick.width - 32, 1100)
            readonly property real gap: page.wide ? 16 : 12
            x: (flick.width - width) / 2
            y: 16
            width: fullWidth
            height: page.wide ? Math.max(leftColumn.height, rightColumn.height) : leftColumn.height

            Column {
                id: leftColumn
                width: page.wide ? (layout.width - layout.gap) * 3 / 5 : layout.width
                spacing: layout.gap
                DutyReportToolbar { width: parent.width; report: reportState }
                DutyReportCards { visible: !page.wide && page.showBody; width: parent.width; report: reportState }
                DutyReportChart { visible: page.showBody; width: parent.width; report: reportState }
                DutyReportPersons { visible: !page.wide && page.showBody; width: parent.width; report: reportState }
                DutyReportBonus { visible: page.showBody; width: parent.width; report: reportState }
                DutyReportMissed {
                    visible: page.showBody && reportState.missed.length > 0
                    width: parent.width
                    report: reportState
                    onExcuseAsked: (log) => page.askExcuse(log)
                }
            }
            Column {
                id: rightColumn
                visible: page.wide && page.showBody
                x: leftColumn.width + layout.gap
                width: layout.width - leftColumn.width - layout.gap
                spacing: layout.gap
                DutyReportCards { width: parent.width; report: reportState }
                DutyReportPersons { width: parent.width; report: reportState }
            }
        }
    }
}
