pragma Singleton
import QtQuick

// ask(context, onText): the "Thêm lựa chọn" dialog over the window of `context`; onText(text) runs once
// with the typed text, and only when "Thêm" or the done key closed it.
QtObject {
    property Component _component: null

    function ask(context, onText) {
        let root = context
        while (root && root.parent)
            root = root.parent
        if (!_component)
            _component = Qt.createComponent("AddPollOptionPopup.qml")
        const dialog = _component.createObject(root)
        if (!dialog)
            return null
        dialog.finished.connect(function (result) {
            dialog.destroy()
            if (typeof result === "string" && typeof onText === "function")
                onText(result)
        })
        dialog.open()
        return dialog
    }
}
