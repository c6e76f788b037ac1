pragma ComponentBehavior: Bound
import QtQuick
import Kestrovane.Theme
import Kestrovane.Calendar
import Kestrovane.Duty

// The manager's list of missed duties still counted as penalties, each with "Miễn phạt".
DutyReportCard {
    id: panel

    required property DutyReportState report
    signal excuseAsked(var log)

    objectName: "dutyReportMissedPanel"
    title: "Buổi chưa hoàn thành — chờ xem xét"

    AppText {
        width: parent.width
        wrapMode: Text.Wrap
        text: "Có lý do chính đáng (đơn xin phép, việc đột xuất...) thì bấm miễn phạt để không bị trừ tiền."
        role: AppTheme.labelSmall
        color: AppTheme.textSecondary
    }
    Repeater {
        model: panel.report.missed
        delegate: Item {
            id: missedRow
            required property var modelData
            objectName: "dutyReportMissedRow"
            width: panel.width - 32
            height: 48
            Column {
                anchors.verticalCenter: parent.verticalCenter
                AppText { text: missedRow.modelData.name; font.weight: Font.Bold; color: AppTheme.textPrimary }
                AppText { text: missedRow.modelData.date; role: AppTheme.labelSmall; color: AppTheme.textSecondary }
            }
            CalendarActionButton {
                objectName: "dutyReportExcuse"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: "Miễn phạt"
                onClicked: panel.excuseAsked(missedRow.modelData)
            }
        }
    }
}
