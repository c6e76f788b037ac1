pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kestrovane.Theme
import Kestrovane.Widgets

// The date picker's body (AppCalendar loads it once its controller is there): title, summary and time
// box, quick chips, the month header and grid, and the buttons, all from the picker's AppCalendarState.
ColumnLayout {
    id: column
    // The picker this body belongs to (its loader's parent) and the picker's state.
    readonly property AppCalendar calendar: parent ? parent.parent as AppCalendar : null
    readonly property AppCalendarState c: calendar ? calendar.controller : null
    spacing: 0

    AppText {
        objectName: "calendarTitle"
        visible: column.c.title !== ""
        Layout.fillWidth: true
        Layout.leftMargin: 20; Layout.rightMargin: 20; Layout.topMargin: 20
        text: column.c.title
        color: CalendarKit.strong
        font.pixelSize: AppTheme.scaled(16)
        font.weight: Font.ExtraBold
        elide: Text.ElideRight
    }

    // Summary and time box.
    RowLayout {
        Layout.fillWidth: true
        Layout.leftMargin: 20; Layout.rightMargin: 20; Layout.topMargin: column.c.title !== "" ? 12 : 20
        spacing: 10
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 44
            radius: 12
            color: CalendarKit.fill
            border.color: CalendarKit.border
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 12; anchors.rightMargin: 12
                spacing: 8
                CalendarIcon { name: "calendar"; size: 18; color: CalendarKit.secondary }
                AppText {
                    objectName: "calendarSummary"
                    Layout.fillWidth: true
                    text: column.c.summaryText
                    color: CalendarKit.strong
                    font.pixelSize: AppTheme.scaled(14.5)
                    font.weight: Font.Bold
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }
        }
        TextField {
            id: timeBox
            objectName: "calendarTimeBox"
            visible: column.c.withTime
            Layout.preferredWidth: 100
            implicitHeight: 44
            text: column.c.timeText
            horizontalAlignment: TextInput.AlignHCenter
            inputMethodHints: Qt.ImhPreferNumbers | Qt.ImhTime
            leftPadding: 30
            rightPadding: 8
            color: CalendarKit.strong
            font.family: AppTheme.fontFamily
            font.pixelSize: AppTheme.scaled(14.5)
            font.weight: Font.Bold
            onTextEdited: column.c.applyTime(text)
            onAccepted: { column.c.commitTime(text); column.calendar.forceActiveFocus() }
            onActiveFocusChanged: if (!activeFocus) column.c.commitTime(text)
            background: Rectangle {
                radius: 12
                color: CalendarKit.fill
                border.color: timeBox.activeFocus ? CalendarKit.accent : CalendarKit.border
                border.width: timeBox.activeFocus ? 1.5 : 1
                CalendarIcon {
                    name: "clock"; size: 16
                    anchors.verticalCenter: parent.verticalCenter
                    x: 10
                    color: CalendarKit.secondary
                }
            }
            Connections {
                target: column.c
                function onTimeTextChanged() { timeBox.text = column.c.timeText }
            }
        }
    }

    // Quick chips.
    ListView {
        id: chipRow
        objectName: "calendarChips"
        visible: column.c.chips.length > 0
        Layout.fillWidth: true
        Layout.topMargin: 12
        Layout.preferredHeight: visible ? 34 : 0
        orientation: ListView.Horizontal
        spacing: 8
        leftMargin: 20
        rightMargin: 20
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: column.c.chips.length
        delegate: Rectangle {
            id: chip
            required property int index
            readonly property var chipData: column.c.chips[index] || ({})
            objectName: "calendarChip"
            property alias text: chipLabel.text
            height: 34
            width: chipLabel.implicitWidth + 28
            radius: height / 2
            color: chipData.selected ? CalendarKit.accentFill : CalendarKit.fill
            border.color: chipData.selected ? CalendarKit.accent : CalendarKit.border
            AppText {
                id: chipLabel
                anchors.centerIn: parent
                text: chip.chipData.label || ""
                color: chip.chipData.selected ? CalendarKit.accent : CalendarKit.normal
                font.pixelSize: AppTheme.scaled(13)
                font.weight: chip.chipData.selected ? Font.Bold : Font.Medium
            }
            MouseArea {
                anchors.fill: parent
                onClicked: column.c.tapChip(chip.index)
            }
        }
    }

    Rectangle {
        Layout.fillWidth: true
        Layout.topMargin: 12
        implicitHeight: 1
        color: CalendarKit.divider
    }

    // Month header.
    RowLayout {
        Layout.fillWidth: true
        Layout.leftMargin: 20; Layout.rightMargin: 12; Layout.topMargin: 8
        AppText {
            objectName: "calendarMonthTitle"
            Layout.fillWidth: true
            text: column.c.monthTitle
            color: CalendarKit.strong
            font.pixelSize: AppTheme.scaled(15)
            font.weight: Font.Bold
        }
        Repeater {
            model: [{ name: "previousMonth", icon: "chevron-left", step: -1 },
                    { name: "nextMonth", icon: "chevron-right", step: 1 }]
            delegate: AbstractButton {
                id: monthStep
                required property var modelData
                objectName: modelData.name
                implicitWidth: 36; implicitHeight: 36
                onClicked: modelData.step < 0 ? column.c.previousMonth() : column.c.nextMonth()
                background: Rectangle {
                    radius: 18
                    color: monthStep.down ? CalendarKit.fill : "transparent"
                }
                contentItem: CalendarIcon { name: monthStep.modelData.icon; size: 22; color: CalendarKit.secondary }
            }
        }
    }

    // Weekday header.
    Row {
        Layout.fillWidth: true
        Layout.leftMargin: 16; Layout.rightMargin: 16; Layout.topMargin: 4
        Repeater {
            model: column.c.weekdays
            delegate: AppText {
                required property string modelData
                width: (column.width - 32) / 7
                horizontalAlignment: Text.AlignHCenter
                text: modelData
                color: CalendarKit.secondary
                font.pixelSize: AppTheme.scaled(12)
                font.weight: Font.Bold
            }
        }
    }

    // Day grid: six weeks of seven square cells.
    Grid {
        id: grid
        objectName: "calendarGrid"
        readonly property real cell: (column.width - 32) / 7
        Layout.leftMargin: 16; Layout.rightMargin: 16; Layout.topMargin: 4
        Layout.preferredHeight: cell * 6
        Layout.preferredWidth: cell * 7
        columns: 7
        Repeater {
            model: 42
            delegate: Item {
                id: cell
                required property int index
                readonly property var d: column.c.days[index] || ({})
                objectName: "dayCell"
                property string text: d.day !== undefined ? String(d.day) : ""
                property bool selected: !!d.selected
                property bool blocked: !!d.blocked
                width: grid.cell
                height: grid.cell
                Rectangle {
                    visible: !!cell.d.inBand && !!cell.d.bandLeft
                    x: 0; y: 3
                    width: parent.width / 2; height: parent.height - 6
                    color: CalendarKit.rangeFill
                }
                Rectangle {
                    visible: !!cell.d.inBand && !!cell.d.bandRight
                    x: parent.width / 2; y: 3
                    width: parent.width / 2; height: parent.height - 6
                    color: CalendarKit.rangeFill
                }
                Rectangle {
                    anchors.centerIn: parent
                    width: Math.min(parent.width, parent.height) - 6
                    height: width
                    radius: width / 2
                    color: CalendarKit.accent
                    opacity: cell.selected ? 1 : 0
                    Behavior on opacity { NumberAnimation { duration: 200 } }
                }
                AppText {
                    anchors.centerIn: parent
                    text: cell.text
                    font.pixelSize: AppTheme.scaled(13.5)
                    font.weight: cell.selected || cell.d.today ? Font.Bold : Font.Medium
                    color: cell.selected ? "white"
                         : (cell.blocked || cell.d.outside) ? CalendarKit.muted
                         : cell.d.today ? CalendarKit.accent : CalendarKit.normal
                }
                MouseArea {
                    anchors.fill: parent
                    enabled: !cell.blocked
                    onClicked: column.c.tapCell(cell.index)
                }
            }
        }
    }

    Rectangle {
        Layout.fillWidth: true
        Layout.topMargin: 8
        implicitHeight: 1
        color: CalendarKit.divider
    }

    // Buttons.
    RowLayout {
        Layout.fillWidth: true
        Layout.margins: 12
        Layout.leftMargin: 16; Layout.rightMargin: 16
        spacing: 8
        CalendarButton {
            objectName: "clearButton"
            visible: column.c.showClear
            text: "Xoá"
            textColor: CalendarKit.danger
            onClicked: column.c.clear()
        }
        Item { Layout.fillWidth: true }
        CalendarButton {
            objectName: "cancelButton"
            text: "Huỷ"
            onClicked: column.c.cancel()
        }
        CalendarButton {
            objectName: "doneButton"
            kind: "filled"
            text: "Xong"
            onClicked: {
                if (column.c.withTime)
                    column.c.commitTime(timeBox.text)
                column.c.submit()
            }
        }
    }
}
