pragma Singleton
import QtQuick

// showTagNameDialog(context, initial, title, onDone, actions, tagId): the tag name dialog over the window
// of `context` (any item); onDone(name) runs once with the trimmed name, and only when one was given.
// With the tag actions it refuses a name another tag (not `tagId`) has.
QtObject {
    property Component _nameComponent: null

    function showTagNameDialog(context, initial, title, onDone, actions, tagId) {
        let root = context
        while (root && root.parent)
            root = root.parent
        if (!_nameComponent)
            _nameComponent = Qt.createComponent("TagNameDialog.qml")
        const dialog = _nameComponent.createObject(root, {
            initial: initial || "",
            title: title || "Tạo tag mới",
            tagActions: actions || null,
            tagId: tagId || ""
        })
        if (!dialog)
            return null
        dialog.finished.connect(function (result) {
            dialog.destroy()
            if (typeof result === "string" && result !== "" && typeof onDone === "function")
                onDone(result)
        })
        dialog.open()
        return dialog
    }
}
