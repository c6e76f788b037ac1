import QtQuick
import Kestrovane.Widgets
import Kestrovane.Tasks

// "Thêm task con" of the task detail: `open()` shows the subtask editor over the directory's people and
// writes the subtask to `taskId` at once when it is submitted.
Item {
    id: launcher

    property string taskId

    objectName: "subtaskEditorLauncher"

    TaskSubtaskAdder {
        id: adder
        taskId: launcher.taskId
    }

    Component {
        id: editorComponent
        SubtaskEditor {}
    }

    function open() {
        const editor = adder.openEditor()
        const sheet = Sheets.showAdaptiveSheet(launcher, editorComponent, { isScrollControlled: true }, function (result) {
            // Writes the draft when the editor was submitted, and releases the editor either way.
            adder.write(editor)
        })
        if (sheet && sheet.contentRoot)
            (sheet.contentRoot as SubtaskEditor).editor = editor
    }
}
