import QtQuick
import Kestrovane.Widgets
import Kestrovane.Chat

// Puts one notification channel into one of the user's tags, takes it out of every tag, or creates a new
// tag and puts it there. The chat row places one beside itself and calls open(); nothing happens after the
// row (and with it the picker) is gone.
Item {
    id: picker

    property string groupId
    property string currentTagId

    ChatTagActionsWatch { id: actionsWatch }
    readonly property ChatTagActions actions: actionsWatch.value
    property int pendingCreate: 0

    function open() {
        const sheet = Sheets.showAdaptiveSheet(picker, pickerContent,
                                               { showDragHandle: true, isScrollControlled: true },
                                               function (value) { picker.picked(value) })
        if (sheet && sheet.contentRoot)
            sheet.contentRoot.currentTagId = currentTagId
        return sheet
    }

    function picked(value) {
        if (typeof value !== "string" || !actions)
            return
        if (value !== "+") {
            actions.pick(groupId, currentTagId, value)
            return
        }
        TagDialogs.showTagNameDialog(picker, "", "Tạo tag mới", function (name) {
            if (picker.actions)
                picker.pendingCreate = picker.actions.createTagFor(picker.groupId, name)
        }, actions, "")
    }

    objectName: "tagPicker"
    visible: false

    Component {
        id: pickerContent
        TagPickerSheet {}
    }

    Connections {
        target: picker.actions
        function onCreateFinished(request, ok, name) {
            if (request !== picker.pendingCreate)
                return
            picker.pendingCreate = 0
            if (ok)
                ToastController.showAppSuccess("Đã gắn tag \"" + name + "\"")
            else
                ToastController.showAppError("Không tạo được tag")
        }
    }
}
