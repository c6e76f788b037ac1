import QtQuick

// The content of a sheet opened from C++ with a state object (`showStateSheet`): once its state is there
// it loads its body by URL, so that the body can name this type to reach the state and the sheet
// (`parent.parent as StateSheetHost`).
Item {
    id: host

    property AdaptiveSheet sheet: null
    property QtObject state: null
    property url body
    readonly property real windowHeight: sheet ? sheet.windowHeight : 600
    readonly property bool wide: sheet ? sheet.wide : true

    objectName: "stateSheetHost"
    implicitHeight: loader.item ? (loader.item as Item).implicitHeight : 0

    Loader {
        id: loader
        width: parent.width
        active: host.state !== null && String(host.body) !== ""
        source: host.body
    }
}
