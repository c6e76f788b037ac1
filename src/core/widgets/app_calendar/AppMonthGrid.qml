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
    // Or a MonthMarks that each day reads its marks from (no script per day); marksFor then serves the
    // chips' taps only.
    property QtObject markSource: null
    property bool expand: false
    // What lies under the grid: the full grid's lines are the divider over it.
    property color backdrop: AppTheme.pageBackground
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
            const day = col >= 0 && col < 7 ? gridDays.dayAt(row * 7 + col) : undefined
            if (!day || !day.date)
                return
            const mark = grid.fullChipAt(day.date, mouse.x - col * grid.cellWidth, mouse.y - row * grid.rowHeight)
            if (mark && typeof mark.onTap === "function")
                mark.onTap()
            else
                grid.tapped(day.date)
        }
    }

    // The days, one item each (MonthDayCell draws the number, the circle and the marks), on whole
    // pixels. A compact day takes its own taps; the full grid's go to the MouseArea above. Each day
    // reads its entry of gridDays itself: a new month runs no script per day. Without a mark source
    // the marks of all days are made in one pass.
    readonly property var dayMarks: {
        if (markSource || typeof marksFor !== "function")
            return null
        const days = gridDays.days
        const out = []
        for (let i = 0; i < days.length; ++i)
            out.push(marksOf(days[i].date))
        return out
    }
    Repeater {
        model: 42
        delegate: MonthDayCell {
            id: cell
            required property int index
            readonly property int column: index % 7
            readonly property int week: Math.floor(index / 7)
            objectName: grid.variant === MonthGridDays.Full ? "fullDayCell" : "monthDayCell"
            x: Math.round(column * grid.cellWidth)
            y: Math.round(week * grid.rowHeight)
            width: Math.round((column + 1) * grid.cellWidth) - x
            height: Math.round((week + 1) * grid.rowHeight) - y
            variant: grid.variant
            gridDays: gridDays
            dayIndex: index
            markSource: grid.markSource
            marks: grid.dayMarks ? grid.dayMarks[index] : []
            // The full grid's lines, a line above each week and left of each day, over the days'
            // backgrounds. Opaque, as the divider over the backdrop: the software renderer hands a
            // translucent fill this tall to Qt's pool threads in pieces and waits for them.
            lineColor: grid.variant === MonthGridDays.Full ? Qt.tint(grid.backdrop, CalendarKit.divider) : "transparent"
            Accessible.role: Accessible.Button
            Accessible.focusable: true
            Accessible.onPressAction: grid.tapped(cell.date)
            onActivated: grid.tapped(cell.date)
        }
    }

    // Over the days: a new month, or new marks, repaint the grid as one rectangle (a clip of a few
    // hundred small pieces makes every fill under it slow).
    RepaintArea {
        id: repaintArea
        anchors.fill: parent
        z: 100
    }
    onMonthChanged: repaintArea.repaint()
    onDayMarksChanged: repaintArea.repaint()
    Connections {
        target: grid.markSource
        function onMarksChanged() { repaintArea.repaint() }
    }

    // One focus ring for the grid, inside the day that has the keyboard focus.
    FocusRing {
        readonly property Item focusedDay: {
            const item = Window.activeFocusItem
            return item && item.parent === grid ? item : null
        }
        parent: focusedDay || grid
        anchors.fill: parent
        anchors.margins: grid.variant === MonthGridDays.Full ? 0 : -2
        radius: grid.variant === MonthGridDays.Full ? 4 : 12
        shown: focusedDay !== null
    }
}
