import QtQml
import QtQuick
import QtQuick.Templates as T
import Kestrovane.Widgets

// Gives the keyboard focus back to the item that had it when `popup` opened, once the popup has
// closed: Qt hands it to the window's content instead (the top bar). Held in a property of the popup
// or its owner (a menu would take a child object for an entry). With `restoresOnClose` false the popup's
// owner calls restore() itself, before acting on a choice that moves the focus on.
QtObject {
    id: back

    required property T.Popup popup
    property bool restoresOnClose: true
    property Item opener: null

    function restore() {
        const item = back.opener
        back.opener = null
        if (item && item.visible && item.enabled)
            item.forceActiveFocus(Qt.PopupFocusReason)
    }

    readonly property Connections watch: Connections {
        target: back.popup
        function onAboutToShow() { back.opener = Kit.activeFocusItem(back.popup.parent) }
        function onClosed() { if (back.restoresOnClose) back.restore() }
    }
}
