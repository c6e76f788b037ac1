import QtQuick
import Kestrovane.Widgets

// The sheet of drop-down boxes that asks for a date (day, month, year) or a month (month, year),
// opened by DatePickers. Everything it shows comes from its DateSpinnerState (`controller`).
Item {
    id: root

    property AdaptiveSheet sheet: null
    property DateSpinnerState controller: null

    objectName: "dateSpinnerSheet"
    implicitHeight: body.item ? (body.item as Item).implicitHeight : 0

    Loader {
        id: body
        width: parent.width
        active: root.controller !== null
        // By URL rather than as a type: the body names this type to reach the controller.
        source: "DateSpinnerBody.qml"
    }
}
