pragma ComponentBehavior: Bound
import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets

// A month as six weeks from Monday, with today, the selected day and each day's marks. It keeps no
// state: taps are reported with `tapped(day)` (a Date at 00:00) and the caller sets `month` or
// `selected` again. marksFor(day) returns [{color, label, onTap, struck}] or nothing.
//   variant MonthGridDays.Compact: day circles with dots or small labels (sidebar, narrow month view);
//   variant MonthGridDays.Full: large cells with a chip per mark and grid lines (needs `expand` and a
//   height).
// Without `month` and `selected` the grid shows today (the program's clock) in its month.
Item {
    id: grid

    property var month: CalendarKit.now()
    property var selected: CalendarKit.now()
    property var marksFor: null
    property bool expand: false
    property int variant: MonthGridDays.Compact

    signal tapped(var day)

    readonly property real cellWidth: width / 7
    readonly property real rowHeight: expand ? height / 6 : cellWidth

    objectName: "appMonthGrid"
    implicitHeight: expand ? 0 : rowHeight * 6

    function marksOf(day) {
        if (typeof marksFor !== "function")
            return []
        const marks = marksFor(day)
        return marks ? marks : []
    }

    MonthGridDays {
        id: gridDays
        month: grid.month
        selected: grid.selected
    }

    // The full grid's taps: a chip with an action runs it, anything else on a day selects the day.
    readonly property int chipTop: 34
    readonly property int chipPitch: 26
    function fullChipAt(date, x, y) {
        const marks = marksOf(date)
        return chipAt(marks, CalendarKit.fullCellChips(rowHeight, marks.length), x, y)
    }
    function chipAt(marks, chips, x, y) {
        const i = Math.floor((y - chipTop) / chipPitch)
        if (x < 6 || x > cellWidth - 6 || y < chipTop || i >= chips.shown || y - chipTop - i * chipPitch > 22)
            return null
        return marks[i]
    }
    MouseArea {
        anchors.fill: parent
        enabled: grid.variant === MonthGridDays.Full
        onClicked: mouse => {
            const col = Math.floor(mouse.x / grid.cellWidth)
            const row = Math.floor(mouse.y / grid.rowHeight)
            const day = col >= 0 && col < 7 ? gridDays.days[row * 7 + col] : undefined
            if (!day || !day.date)
                return
            const mark = grid.fullChipAt(day.date, mouse.x - col * grid.cellWidth, mouse.y - row * grid.rowHeight)
            if (mark && typeof mark.onTap === "function")
                mark.onTap()
            else
                grid.tapped(day.date)
        }
    }

    Column {
        anchors.fill: parent
        Repeater {
            model: 6
            delegate: Row {
                id: week
                required property int index
                width: grid.width
                height: grid.rowHeight
                Repeater {
                    model: 7
                    delegate: grid.variant === MonthGridDays.Full ? fullCell : compactCell
                }

                // The days of this week, by their column (`index`).
                Component {
                    id: compactCell
                    Item {
                        id: cell
                        required property int index
                        readonly property var day: gridDays.days[week.index * 7 + index] || ({})
                        readonly property var marks: day.date ? grid.marksOf(day.date) : []
                        readonly property var layout: CalendarKit.compactCellLayout(height, marks.length)
                        objectName: "monthDayCell"
                        width: grid.cellWidth
                        height: grid.rowHeight
                        property string text: day.day !== undefined ? String(day.day) : ""

                        Rectangle {
                            anchors.fill: parent
                            anchors.margins: 1
                            radius: 10
                            color: tap.pressed ? AppTheme.alpha(CalendarKit.accent, 0.10) : "transparent"
                        }
                        MouseArea {
                            id: tap
                            anchors.fill: parent
                            onClicked: grid.tapped(cell.day.date)
                        }
                        FocusableArea {
                            objectName: "monthDayFocus"
                            anchors.fill: parent
                            radius: 10
                            visible: cell.day.date !== undefined
                            name: cell.day.date ? cell.day.date.toLocaleDateString(Qt.locale("vi_VN"), "dd/MM/yyyy") : ""
                            onActivated: grid.tapped(cell.day.date)
                        }
                        Column {
                            anchors.horizontalCenter: parent.horizontalCenter
                            y: cell.layout.tall ? 2 : Math.max(0, (cell.height - implicitHeight) / 2)
                            width: cell.width - 4
                            spacing: 2
                            Rectangle {
                                objectName: "dayCircle"
                                anchors.horizontalCenter: parent.horizontalCenter
                                width: cell.layout.circle
                                height: width
                                radius: width / 2
                                color: cell.day.isSelected ? CalendarKit.accent : "transparent"
                                AppText {
                                    anchors.centerIn: parent
                                    text: cell.text
                                    font.pixelSize: AppTheme.scaled(13.5)
                                    font.weight: cell.day.isSelected || cell.day.isToday ? Font.Bold : Font.Medium
                                    color: cell.day.isSelected ? "white"
                                         : !cell.day.inMonth ? CalendarKit.muted
                                         : cell.day.isToday ? CalendarKit.accent : CalendarKit.normal
                                }
                            }
                            Row {
                                objectName: "dayDots"
                                visible: cell.layout.dotCount > 0
                                anchors.horizontalCenter: parent.horizontalCenter
                                spacing: 3
                                Repeater {
                                    model: cell.layout.dotCount
                                    delegate: Rectangle {
                                        required property int index
                                        objectName: "dayDot"
                                        width: 5; height: 5; radius: 2.5
                                        color: cell.marks[index].color
                                    }
                                }
                            }
                            Repeater {
                                model: cell.layout.labelCount
                                delegate: Rectangle {
                                    id: dayLabel
                                    required property int index
                                    readonly property var mark: cell.marks[index]
                                    objectName: "dayLabel"
                                    property string text: mark.label || ""
                                    width: parent.width
                                    height: 14
                                    radius: 4
                                    color: AppTheme.alpha(mark.color, 0.16)
                                    AppText {
                                        anchors.fill: parent
                                        anchors.leftMargin: 2; anchors.rightMargin: 2
                                        verticalAlignment: Text.AlignVCenter
                                        text: dayLabel.text
                                        color: dayLabel.mark.color
                                        font.pixelSize: AppTheme.scaled(10)
                                        font.weight: Font.DemiBold
                                        font.strikeout: !!dayLabel.mark.struck
                                        elide: Text.ElideRight
                                        maximumLineCount: 1
                                    }
                                }
                            }
                            AppText {
                                objectName: "dayMore"
                                visible: cell.layout.moreCount > 0
                                anchors.horizontalCenter: parent.horizontalCenter
                                text: "+" + cell.layout.moreCount
                                color: CalendarKit.secondary
                                font.pixelSize: AppTheme.scaled(10)
                                font.weight: Font.Bold
                            }
                        }
                    }
                }

                // A day of the full grid is light: its background, its number, a chip per shown mark
                // (a tinted box with a dot and a line of text) and its focus area. The lines and the
                // taps belong to the grid (below).
                Component {
                    id: fullCell
                    Rectangle {
                        id: cell
                        required property int index
                        readonly property var day: gridDays.days[week.index * 7 + index] || ({})
                        readonly property var marks: day.date ? grid.marksOf(day.date) : []
                        readonly property var chips: CalendarKit.fullCellChips(height, marks.length)
                        objectName: "fullDayCell"
                        width: grid.cellWidth
                        height: grid.rowHeight
                        property string text: day.fullLabel || ""
                        color: cell.day.isSelected ? AppTheme.alpha(CalendarKit.accent, 0.08)
                             : cell.day.inMonth ? "transparent" : CalendarKit.fill

                        FocusableArea {
                            objectName: "monthDayFocus"
                            anchors.fill: parent
                            anchors.margins: 2
                            radius: 2
                            visible: cell.day.date !== undefined
                            name: cell.day.date ? cell.day.date.toLocaleDateString(Qt.locale("vi_VN"), "dd/MM/yyyy") : ""
                            onActivated: grid.tapped(cell.day.date)
                        }
                        Rectangle {
                            x: 6; y: 6
                            height: 24
                            width: dayText.implicitWidth + (cell.day.isToday ? 14 : 0)
                            radius: 12
                            color: cell.day.isToday ? CalendarKit.accent : "transparent"
                            Text {
                                id: dayText
                                anchors.centerIn: parent
                                text: cell.text
                                textFormat: Text.PlainText
                                font.family: AppTheme.fontFamily
                                font.pixelSize: AppTheme.scaled(15)
                                font.weight: cell.day.isToday ? Font.ExtraBold : Font.Bold
                                color: cell.day.isToday ? "white" : cell.day.inMonth ? CalendarKit.normal : CalendarKit.muted
                            }
                        }
                        Repeater {
                            model: cell.chips.shown
                            delegate: Rectangle {
                                id: chip
                                required property int index
                                readonly property var mark: cell.marks[index]
                                objectName: "dayChip"
                                property string text: mark.label || ""
                                x: 6
                                y: grid.chipTop + index * grid.chipPitch
                                width: cell.width - 12
                                height: 22
                                radius: 4
                                color: AppTheme.alpha(mark.color, 0.16)
                                Rectangle {
                                    x: 6
                                    y: 8
                                    width: 6; height: 6; radius: 3
                                    color: chip.mark.color
                                }
                                Text {
                                    x: 17
                                    width: chip.width - 21
                                    height: chip.height
                                    verticalAlignment: Text.AlignVCenter
                                    text: chip.text
                                    textFormat: Text.PlainText
                                    color: chip.mark.color
                                    font.family: AppTheme.fontFamily
                                    font.pixelSize: AppTheme.scaled(12.5)
                                    font.weight: Font.DemiBold
                                    font.strikeout: !!chip.mark.struck
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                }
                            }
                        }
                        Text {
                            objectName: "dayOverflow"
                            visible: cell.chips.overflow > 0
                            x: 6
                            y: grid.chipTop + cell.chips.shown * grid.chipPitch
                            text: visible ? cell.chips.overflowText : ""
                            textFormat: Text.PlainText
                            color: CalendarKit.secondary
                            font.family: AppTheme.fontFamily
                            font.pixelSize: AppTheme.scaled(12)
                            font.weight: Font.Bold
                        }
                    }
                }
            }
        }
    }

    // The full grid's lines, over the days' backgrounds: a line above each week and left of each day.
    Repeater {
        model: grid.variant === MonthGridDays.Full ? 6 : 0
        delegate: Rectangle {
            required property int index
            y: index * grid.rowHeight
            width: grid.width
            height: 1
            color: CalendarKit.divider
        }
    }
    Repeater {
        model: grid.variant === MonthGridDays.Full ? 7 : 0
        delegate: Rectangle {
            required property int index
            x: index * grid.cellWidth
            width: 1
            height: grid.height
            color: CalendarKit.divider
        }
    }
}
