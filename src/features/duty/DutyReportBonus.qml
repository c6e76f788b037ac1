pragma ComponentBehavior: Bound
import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Duty

// "Thưởng phạt nhân viên": the rule, then each person's confirmed and missed duties and net amount.
DutyReportCard {
    id: table

    required property DutyReportState report
    readonly property real unit: (width - 32) / 10

    title: "Thưởng phạt nhân viên"

    AppText {
        objectName: "dutyReportRule"
        width: parent.width
        wrapMode: Text.Wrap
        text: "Phạt 100,000đ/buổi bỏ trực · người trực lại được +50,000đ/buổi đã bỏ trước đó"
        role: AppTheme.labelSmall
        color: AppTheme.textSecondary
    }
    AppText {
        objectName: "dutyReportBonusEmpty"
        visible: table.report.bonus.length === 0
        text: "Không có dữ liệu."
        color: AppTheme.textSecondary
    }
    Row {
        visible: table.report.bonus.length > 0
        AppText { width: 3 * table.unit; text: "Tên nhân viên"; role: AppTheme.labelSmall; font.weight: Font.Bold }
        AppText { width: 2 * table.unit; text: "Thực hiện"; role: AppTheme.labelSmall; font.weight: Font.Bold; horizontalAlignment: Text.AlignHCenter }
        AppText { width: 2 * table.unit; text: "Không TH"; role: AppTheme.labelSmall; font.weight: Font.Bold; horizontalAlignment: Text.AlignHCenter }
        AppText { width: 3 * table.unit; text: "Thưởng phạt"; role: AppTheme.labelSmall; font.weight: Font.Bold; horizontalAlignment: Text.AlignRight }
    }
    Rectangle { visible: table.report.bonus.length > 0; width: parent.width; height: 1; color: AppTheme.divider }
    Repeater {
        model: table.report.bonus
        delegate: Row {
            id: bonusRow
            required property var modelData
            objectName: "dutyReportBonusRow"
            property string amount: modelData.amount
            height: 32
            AppText { width: 3 * table.unit; anchors.verticalCenter: parent.verticalCenter; text: bonusRow.modelData.name; color: AppTheme.textPrimary; elide: Text.ElideRight; maximumLineCount: 1 }
            AppText { width: 2 * table.unit; anchors.verticalCenter: parent.verticalCenter; text: String(bonusRow.modelData.done); color: CalendarKit.accent; horizontalAlignment: Text.AlignHCenter }
            AppText { width: 2 * table.unit; anchors.verticalCenter: parent.verticalCenter; text: String(bonusRow.modelData.missed); color: AppTheme.danger; horizontalAlignment: Text.AlignHCenter }
            AppText {
                width: 3 * table.unit
                anchors.verticalCenter: parent.verticalCenter
                text: bonusRow.modelData.amount
                horizontalAlignment: Text.AlignRight
                font.weight: Font.Bold
                color: bonusRow.modelData.sign > 0 ? CalendarKit.accent : bonusRow.modelData.sign < 0 ? AppTheme.danger : AppTheme.textPrimary
            }
        }
    }
}
