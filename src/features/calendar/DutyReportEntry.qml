import QtQuick
import Kestrovane.Theme
import Kestrovane.Calendar

// "Xem báo cáo trực nhật", only for users with report access to the active roster.
Item {
    id: entry

    required property CalendarPageState pageState
    signal opened(string route)

    objectName: "dutyReportEntry"
    visible: pageState.reportRoute !== ""
    implicitHeight: visible ? button.implicitHeight : 0

    CalendarActionButton {
        id: button
        width: parent.width
        outlined: true
        tint: AppTokens.warning
        text: "Xem báo cáo trực nhật"
        onClicked: entry.opened(entry.pageState.reportRoute)
    }
}
