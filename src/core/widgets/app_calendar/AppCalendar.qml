import QtQuick
import Kestrovane.Widgets

// The date picker's content, opened by DatePickers in an adaptive sheet. Everything it shows comes
// from its AppCalendarState (`controller`); taps and the time box call back into it.
Item {
    id: root

    property AdaptiveSheet sheet: null
    property AppCalendarState controller: null

    objectName: "appCalendar"
    implicitHeight: body.item ? (body.item as Item).implicitHeight : 0

    // A tap outside the time box applies its text and takes the focus away from it.
    MouseArea {
        anchors.fill: parent
        onPressed: function (mouse) { root.forceActiveFocus(); mouse.accepted = false }
    }

    Loader {
        id: body
        width: parent.width
        active: root.controller !== null
        // By URL rather than as a type: the body names this type to reach the controller.
        source: "AppCalendarBody.qml"
    }
}
