import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Theme
import Kestrovane.Widgets

// Opens the date controls the way screens do, from QML with callbacks, and keeps what they answered.
ApplicationWindow {
    id: window
    width: 1280
    height: 800
    visible: true
    color: AppTheme.pageBackground

    property var lastResult: "none"
    property int answers: 0

    function keep(result) { lastResult = result; answers += 1 }

    function openRuva(current) {
        return DatePickers.showRuvaDatePicker(anchor, current, keep)
    }
    function openRange() {
        const presets = [
            { id: "all", label: "Tất cả", range: null },
            { id: "week", label: "Tuần này", range: { start: new Date(2025, 2, 3), end: new Date(2025, 2, 9) } }
        ]
        return DatePickers.showAppDateRangePicker(anchor, null,
                                                  { start: new Date(2025, 2, 10), end: new Date(2025, 2, 12) },
                                                  presets, "Khoảng thời gian", { initialPresetId: "all" }, keep)
    }
    function openMute() {
        return DatePickers.showMuteDurationSheet(anchor, keep)
    }
    function resultText() {
        if (lastResult === undefined)
            return "undefined"
        if (lastResult instanceof Date)
            return Qt.formatDateTime(lastResult, "dd/MM/yyyy HH:mm")
        if (typeof lastResult === "string")
            return lastResult
        if (lastResult.range !== undefined) {
            const r = lastResult.range
            return String(lastResult.presetId) + " " + (r ? Qt.formatDate(r.start, "dd/MM") + "-" + Qt.formatDate(r.end, "dd/MM") : "null")
        }
        return lastResult.label + " " + lastResult.durationSeconds
    }

    Item { id: anchor; objectName: "anchor" }

    KitOverlay { anchors.fill: parent }
}
