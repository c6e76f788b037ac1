pragma ComponentBehavior: Bound
import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Calendar
import Kestrovane.Duty

// The report's period: "Tuần", "Tháng", "Tự chọn", the arrows and the period's name (tappable for a
// custom range).
DutyReportCard {
    id: toolbar

    required property DutyReportState report

    Flow {
        width: parent.width
        spacing: 8
        Repeater {
            model: [{ label: "Tuần", type: DutyReportState.Week }, { label: "Tháng", type: DutyReportState.Month },
                    { label: "Tự chọn", type: DutyReportState.Custom }]
            delegate: PickerChip {
                required property var modelData
                objectName: "dutyReportType"
                text: modelData.label
                selected: toolbar.report.rangeType === modelData.type
                onTapped: {
                    if (modelData.type === DutyReportState.Custom)
                        toolbar.report.pickCustomRange(toolbar)
                    else
                        toolbar.report.chooseType(modelData.type)
                }
            }
        }
        CalendarActionButton {
            objectName: "dutyReportPrevious"
            round: true
            iconName: "chevron-left"
            tooltip: "Kỳ trước"
            enabled: toolbar.report.previousEnabled
            onClicked: toolbar.report.previous()
        }
        AppText {
            id: label
            objectName: "dutyReportPeriod"
            height: 32
            verticalAlignment: Text.AlignVCenter
            text: toolbar.report.periodLabel
            font.weight: Font.Bold
            font.underline: toolbar.report.rangeType === DutyReportState.Custom
            color: toolbar.report.rangeType === DutyReportState.Custom ? AppTheme.brand : AppTheme.textPrimary
            MouseArea {
                anchors.fill: parent
                enabled: toolbar.report.rangeType === DutyReportState.Custom
                cursorShape: Qt.PointingHandCursor
                onClicked: toolbar.report.pickCustomRange(toolbar)
            }
            FocusableArea {
                anchors.fill: parent
                enabled: toolbar.report.rangeType === DutyReportState.Custom
                name: "Khoảng báo cáo"
                onActivated: toolbar.report.pickCustomRange(toolbar)
            }
        }
        CalendarActionButton {
            objectName: "dutyReportNext"
            round: true
            iconName: "chevron-right"
            tooltip: "Kỳ sau"
            enabled: toolbar.report.nextEnabled
            onClicked: toolbar.report.next()
        }
    }
}
