pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Kestrovane.Theme
import Kestrovane.Widgets

// The spinner sheet's body (DateSpinnerSheet loads it once its controller is there): the title, a box
// per part of the date, the preview or error and the buttons, all from the sheet's DateSpinnerState.
ColumnLayout {
    id: column
    // The state of the sheet this body belongs to (its loader's parent).
    readonly property DateSpinnerSheet sheet: parent ? parent.parent as DateSpinnerSheet : null
    readonly property DateSpinnerState s: sheet ? sheet.controller : null
    spacing: 0

    AppText {
        objectName: "spinnerTitle"
        Layout.fillWidth: true
        Layout.leftMargin: 20; Layout.rightMargin: 20; Layout.topMargin: 20
        text: column.s.title
        color: CalendarKit.strong
        font.pixelSize: AppTheme.scaled(16)
        font.weight: Font.ExtraBold
        elide: Text.ElideRight
    }

    RowLayout {
        Layout.fillWidth: true
        Layout.leftMargin: 20; Layout.rightMargin: 20; Layout.topMargin: 16
        spacing: 10
        Repeater {
            model: column.s.monthOnly ? ["month", "year"] : ["day", "month", "year"]
            delegate: ColumnLayout {
                id: part
                required property string modelData
                Layout.fillWidth: true
                Layout.preferredWidth: modelData === "year" ? 3 : 2
                Layout.alignment: Qt.AlignBottom
                spacing: 6
                AppText {
                    text: part.modelData === "day" ? "Ngày" : part.modelData === "month" ? "Tháng" : "Năm"
                    color: CalendarKit.secondary
                    font.pixelSize: AppTheme.scaled(12)
                    font.weight: Font.DemiBold
                }
                SpinnerField {
                    objectName: part.modelData + "Spinner"
                    Layout.fillWidth: true
                    value: part.modelData === "day" ? column.s.shownDay
                         : part.modelData === "month" ? column.s.month : column.s.shownYear
                    items: part.modelData === "day" ? column.s.dayItems
                         : part.modelData === "month" ? column.s.monthItems : column.s.years
                    monthCaptions: part.modelData === "month"
                    onChanged: function (item) {
                        if (part.modelData === "day")
                            column.s.setDay(item)
                        else if (part.modelData === "month")
                            column.s.setMonth(item)
                        else
                            column.s.setYear(item)
                    }
                }
            }
        }
    }

    AppText {
        objectName: "spinnerStatus"
        Layout.fillWidth: true
        Layout.leftMargin: 20; Layout.rightMargin: 20; Layout.topMargin: 14
        text: column.s.error !== "" ? column.s.error : column.s.preview
        color: column.s.error !== "" ? CalendarKit.danger : CalendarKit.secondary
        font.pixelSize: AppTheme.scaled(13)
        font.weight: Font.DemiBold
        wrapMode: Text.Wrap
    }

    Rectangle {
        Layout.fillWidth: true
        Layout.topMargin: 14
        implicitHeight: 1
        color: CalendarKit.divider
    }

    RowLayout {
        Layout.fillWidth: true
        Layout.margins: 12
        Layout.leftMargin: 16; Layout.rightMargin: 16
        spacing: 8
        CalendarButton {
            objectName: "todayButton"
            visible: column.s.showToday
            text: "Về hôm nay"
            textColor: CalendarKit.accent
            onClicked: column.s.goToday()
        }
        Item { Layout.fillWidth: true }
        CalendarButton {
            objectName: "cancelButton"
            text: "Huỷ"
            onClicked: column.s.cancel()
        }
        CalendarButton {
            objectName: "doneButton"
            kind: "filled"
            text: "Xong"
            enabled: column.s.canSubmit
            onClicked: column.s.submit()
        }
    }
}
