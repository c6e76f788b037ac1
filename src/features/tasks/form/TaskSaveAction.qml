import QtQuick
import Kestrovane.Tasks

// The desktop chrome's slot for the open task form: its save button while a form publishes one,
// nothing otherwise.
Item {
    id: action

    TaskFormHeaderWatch { id: headerWatch }
    readonly property TaskFormHeaderNotifier header: headerWatch.value

    objectName: "taskSaveAction"
    implicitWidth: header && header.active ? saveButton.implicitWidth + 4 : 0
    implicitHeight: 40

    TaskSaveButton {
        id: saveButton
        visible: action.header !== null && action.header.active
        anchors.verticalCenter: parent.verticalCenter
        anchors.left: parent.left
        saving: action.header !== null && action.header.saving
        onPressed: if (action.header) action.header.save()
    }
}
