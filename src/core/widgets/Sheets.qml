pragma Singleton
import QtQuick

// showAdaptiveSheet(context, builder, options, onClosed): opens an AdaptiveSheet over the window of
// `context` (any item) with the content `builder` builds. options: backgroundColor, dialogMaxHeight,
// dialogMaxWidth, dialogScrollable, isScrollControlled, showDragHandle, useSafeArea. onClosed(result)
// runs once with the value the sheet was closed with, or undefined. Returns the sheet.
QtObject {
    property Component _sheetComponent: null

    function showAdaptiveSheet(context, builder, options, onClosed) {
        let root = context
        while (root && root.parent)
            root = root.parent
        const props = { builder: builder }
        const names = ["backgroundColor", "dialogMaxHeight", "dialogMaxWidth", "dialogScrollable",
                       "isScrollControlled", "showDragHandle", "useSafeArea"]
        if (options) {
            for (const name of names) {
                if (options[name] !== undefined)
                    props[name] = options[name]
            }
        }
        if (!_sheetComponent)
            _sheetComponent = Qt.createComponent("AdaptiveSheet.qml")
        const sheet = _sheetComponent.createObject(root, props)
        if (!sheet)
            return null
        sheet.finished.connect(function (result) {
            if (typeof onClosed === "function")
                onClosed(result)
            sheet.destroy()
        })
        sheet.open()
        return sheet
    }
}
