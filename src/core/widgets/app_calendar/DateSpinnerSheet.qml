import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kestrovane.Theme
import Kestrovane.Widgets

// The sheet of drop-down boxes that asks for a date (day, month, year) or a month (month, year),
// opened by DatePickers. Everything it shows comes from its DateSpinnerState (`controller`).
Item {
    id: root

    property var sheet
    property DateSpinnerState controller: null

    objectName: "dateSpinnerSheet"
    implicitHeight: body.item ? body.item.implicitHeight : 0

    Loader {
        id: body
        width: parent.width
        active: root.controller !== null
        sourceComponent: ColumnLayout {
            id: column
            readonly property DateSpinnerState s: root.controller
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
                        required property string modelData
                        Layout.fillWidth: true
                        Layout.preferredWidth: modelData === "year" ? 3 : 2
                        Layout.alignment: Qt.AlignBottom
                        spacing: 6
                        AppText {
                            text: modelData === "day" ? "Ngày" : modelData === "month" ? "Tháng" : "Năm"
                            color: CalendarKit.secondary
                            font.pixelSize: AppTheme.scaled(12)
                            font.weight: Font.DemiBold
                        }
                        SpinnerField {
                            objectName: modelData + "Spinner"
                            Layout.fillWidth: true
                            value: modelData === "day" ? column.s.shownDay
                                 : modelData === "month" ? column.s.month : column.s.shownYear
                            items: modelData === "day" ? column.s.dayItems
                                 : modelData === "month" ? column.s.monthItems : column.s.years
                            caption: modelData === "month" ? function (n) { return CalendarKit.monthCaption(n) }
                                                            : function (n) { return String(n) }
                            onChanged: function (item) {
                                if (modelData === "day")
                                    column.s.setDay(item)
                                else if (modelData === "month")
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
    }
}
