import QtQuick
import Kestrovane.Widgets

// The content of a task sheet opened from C++: once its state is there it loads its body (by URL, so the
// body can name this type to reach the state and the sheet).
Item {
    id: host

    property AdaptiveSheet sheet: null
    property QtObject state: null
    property url body
    readonly property real windowHeight: sheet ? sheet.windowHeight : 600
    readonly property bool wide: sheet ? sheet.wide : true

    objectName: "taskSheetHost"
    implicitHeight: loader.item ? (loader.item as Item).implicitHeight : 0

    Loader {
        id: loader
        width: parent.width
        active: host.state !== null && String(host.body) !== ""
        source: host.body
    }
}
