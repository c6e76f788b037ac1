import QtQuick
import Kestrovane.Widgets

// Wraps a composer's text field (the child: a TextArea or TextField) and takes over its paste: Ctrl+V,
// Shift+Insert and the context menu's "Dán". Copied files go to `files(paths)` when `takesFiles` is set,
// image files and pasted screenshots to `images(list of PastedImage)`, HTML becomes the composer's rich
// text at the caret, and plain text pastes as usual. The decision is PasteController's.
//
// A touch keyboard may insert images into a field directly; a desktop keyboard has no such facility, so
// images arrive only through paste here.
Item {
    id: root

    default property Item child: null
    property bool takesFiles: false
    // The menu's "Dán ảnh", which raises `imagePasteRequested` (the owner reads the clipboard's pictures).
    property bool offersImagePaste: false

    readonly property alias controller: controller
    readonly property alias contextMenu: menu

    signal images(var images)
    signal files(var paths)
    signal imagePasteRequested()

    implicitWidth: child ? child.implicitWidth : 0
    implicitHeight: child ? child.implicitHeight : 0

    onChildChanged: {
        if (child) {
            child.parent = root
            child.anchors.fill = root
        }
    }

    PasteController {
        id: controller
        target: root.child
        takesFiles: root.takesFiles
        onImagesPasted: list => root.images(list)
        onFilesPasted: paths => root.files(paths)
        onContextMenuRequested: position => {
            root.child.forceActiveFocus()
            menu.popup(root.child, position)
        }
    }

    PasteContextMenu {
        id: menu
        field: root.child
        offersImagePaste: root.offersImagePaste
        onPasteRequested: controller.paste()
        onPasteImageRequested: root.imagePasteRequested()
    }
}
