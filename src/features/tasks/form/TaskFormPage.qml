import QtQuick
import QtQuick.Window
import Kestrovane.Views
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Tasks

// "/tasks/new" and "/tasks/<id>/edit": the task form. On narrow windows it has its own header with the
// way back and "Lưu nhiệm vụ"; on wide ones the desktop chrome shows both (the form publishes its save
// button through taskFormHeaderProvider).
Rectangle {
    id: page

    property AppRouter router
    property var routeArgs: ({})
    property var routeExtra
    readonly property bool wide: Kit.isWideLayout(Window.width)
    readonly property TaskForm form: taskForm

    objectName: "taskFormPage"
    color: AppTheme.pageBackground

    TaskForm {
        id: taskForm
        taskId: page.routeArgs && page.routeArgs.taskId ? String(page.routeArgs.taskId) : ""
        wide: page.wide
        onFinished: if (page.router) page.router.pop()
    }

    function pickDue() {
        DatePickers.showRuvaDatePicker(page, taskForm.hasDue ? taskForm.due : null, function (result) {
            if (result !== undefined)
                taskForm.setDue(result)
        })
    }

    Component {
        id: editorComponent
        SubtaskEditor {}
    }
    function editSubtask(position: int) {
        const editor = taskForm.newSubtaskEditor(position)
        const sheet = Sheets.showAdaptiveSheet(page, editorComponent, { isScrollControlled: true }, function (result) {
            // Takes the draft when the editor was submitted, and releases the editor either way.
            taskForm.acceptSubtaskEditor(editor, position)
        })
        if (sheet && sheet.contentRoot)
            (sheet.contentRoot as SubtaskEditor).editor = editor
    }

    Rectangle {
        id: header
        objectName: "taskFormHeader"
        visible: !page.wide
        width: parent.width
        height: visible ? 56 : 0
        color: AppTheme.bar
        FormIconButton {
            id: back
            objectName: "taskFormBack"
            anchors.left: parent.left
            anchors.leftMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            icon: "arrow-left"
            tooltip: "Quay lại"
            onClicked: if (page.router) page.router.pop()
        }
        AppText {
            objectName: "taskFormHeading"
            anchors.left: back.right
            anchors.leftMargin: 8
            anchors.right: save.left
            anchors.verticalCenter: parent.verticalCenter
            role: AppTheme.titleMedium
            font.weight: Font.Bold
            elide: Text.ElideRight
            text: taskForm.heading
        }
        TaskSaveButton {
            id: save
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            saving: taskForm.saving
            onPressed: taskForm.save()
        }
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: AppTheme.divider
        }
    }

    TaskFormBody {
        anchors.top: header.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        form: taskForm
        wide: page.wide
        onDueRequested: page.pickDue()
        onSubtaskRequested: position => page.editSubtask(position)
    }
}
