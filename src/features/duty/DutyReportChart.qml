pragma ComponentBehavior: Bound
import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Duty

// "Trạng thái trực theo ngày": a bar per day in the status colour, a faint stub for a day without a
// log, the day under every n-th bar and a tooltip for the day under the pointer. Periods of up to about
// four months are one item per bar; longer ones are painted in one item.
DutyReportCard {
    id: chart

    required property DutyReportState report
    readonly property real plotHeight: 200 - 24
    readonly property color stubColor: AppTheme.alpha(AppTheme.outlineVariant, 0.3)

    title: "Trạng thái trực theo ngày"

    Item {
        id: plot
        objectName: "dutyReportChart"
        width: parent.width
        height: 200

        Repeater {
            model: chart.report.paintedChart ? [] : chart.report.bars
            delegate: Item {
                id: slot
                required property var modelData
                required property int index
                readonly property real slotWidth: plot.width / Math.max(1, chart.report.bars.length)
                objectName: "dutyReportBar"
                property bool stub: modelData.stub
                property string label: modelData.label
                x: index * slotWidth
                width: slotWidth
                height: plot.height
                Rectangle {
                    id: barRect
                    width: chart.report.barWidth
                    x: (slot.width - width) / 2
                    height: (slot.modelData.stub ? 0.05 : 1) / 1.2 * chart.plotHeight
                    y: chart.plotHeight - height
                    radius: Math.min(width / 2, 4)
                    color: slot.modelData.stub ? chart.stubColor : slot.modelData.color
                    Behavior on height { NumberAnimation { duration: 150 } }
                    // Only the top corners are rounded.
                    Rectangle {
                        width: parent.width
                        height: Math.min(parent.height, parent.radius)
                        anchors.bottom: parent.bottom
                        color: parent.color
                    }
                }
                Text {
                    objectName: "dutyReportBarLabel"
                    visible: slot.modelData.label !== ""
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: chart.plotHeight + 4
                    text: slot.modelData.label
                    textFormat: Text.PlainText
                    color: AppTheme.textSecondary
                    font.family: AppTheme.fontFamily
                    font.pixelSize: AppTheme.scaled(10)
                }
                MouseArea {
                    id: hover
                    anchors.fill: parent
                    hoverEnabled: true
                }
                AppToolTip {
                    light: true
                    visible: hover.containsMouse
                    text: slot.modelData.tooltip
                }
            }
        }
        DutyBarChart {
            id: painted
            visible: chart.report.paintedChart
            width: plot.width
            height: plot.height
            plotHeight: chart.plotHeight
            report: chart.report
            stubColor: chart.stubColor
            labelColor: AppTheme.textSecondary
            AppToolTip {
                light: true
                visible: painted.hoveredIndex >= 0
                x: painted.hoveredX
                text: painted.tooltip
            }
        }
    }
    Rectangle { width: parent.width; height: 1; color: AppTheme.divider }
    Row {
        spacing: 16
        Repeater {
            model: [{ label: "Hoàn thành", status: "confirmed_done" }, { label: "Chưa hoàn thành", status: "confirmed_missed" },
                    { label: "Chờ duyệt/xác nhận", status: "pending" }]
            delegate: Row {
                id: legend
                required property var modelData
                spacing: 6
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 10
                    height: 10
                    radius: 3
                    color: chart.report.statusColor(legend.modelData.status)
                }
                AppText { text: legend.modelData.label; role: AppTheme.labelSmall; color: AppTheme.textSecondary }
            }
        }
    }
}
