import QtQuick
import Kestrovane.Tasks

// The owners' "Tuỳ chọn" button. Its menu (TaskMenu) is built at its first opening and opens under it.
RoundIconButton {
    id: button

    property bool canEdit: false
    readonly property TaskMenu menu: menuLoader.item as TaskMenu
    signal editRequested()
    signal deleteRequested()

    objectName: "taskMenuButton"
    iconName: "dots-vertical"
    tooltip: "Tuỳ chọn"
    onClicked: {
        menuLoader.active = true
        if (button.menu)
            button.menu.popup(button, 0, button.height)
    }

    Loader {
        id: menuLoader
        active: false
        source: "TaskMenu.qml"
    }
    Binding {
        target: button.menu
        property: "canEdit"
        value: button.canEdit
        when: button.menu !== null
    }
    Connections {
        target: button.menu
        function onEditRequested() { button.editRequested() }
        function onDeleteRequested() { button.deleteRequested() }
    }
}
