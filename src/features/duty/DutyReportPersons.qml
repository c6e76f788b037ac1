pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Duty

// "Theo từng người (thấp → cao)": each person's done/total and rate, lowest first, with a name search.
DutyReportCard {
    id: table

    required property DutyReportState report

    title: "Theo từng người (thấp → cao)"

    TextField {
        objectName: "dutyReportSearch"
        width: parent.width
        placeholderText: "Tìm theo tên"
        color: AppTheme.textPrimary
        placeholderTextColor: AppTheme.textSecondary
        font.family: AppTheme.fontFamily
        font.pixelSize: AppTheme.bodyMedium.size
        selectByMouse: true
        text: table.report.search
        onTextChanged: table.report.search = text
        background: Rectangle {
            radius: 10
            color: AppTheme.surfaceContainerLow
            border.color: parent.activeFocus ? AppTheme.brand : AppTheme.border
        }
    }
    AppText {
        objectName: "dutyReportPersonsEmpty"
        visible: table.report.persons.length === 0
        text: "Không có dữ liệu."
        color: AppTheme.textSecondary
    }
    Repeater {
        model: table.report.persons
        delegate: Item {
            id: personRow
            required property var modelData
            objectName: "dutyReportPerson"
            readonly property color tone: [CalendarKit.accent, AppTokens.warning, AppTheme.danger][modelData.tone]
            width: table.width - 32
            height: 40
            AppText {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - ratio.width - pill.width - 24
                text: personRow.modelData.name
                color: AppTheme.textPrimary
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            AppText {
                id: ratio
                anchors.right: pill.left
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                text: personRow.modelData.ratio
                color: AppTheme.textSecondary
            }
            Rectangle {
                id: pill
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: pillText.implicitWidth + 16
                height: 24
                radius: 12
                color: AppTheme.alpha(personRow.tone, 0.14)
                AppText { id: pillText; anchors.centerIn: parent; text: personRow.modelData.percent; color: personRow.tone; font.weight: Font.Bold }
            }
            Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: AppTheme.divider }
        }
    }
}
