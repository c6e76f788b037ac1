import QtQuick
import Kestrovane.Widgets
import Kestrovane.Viewers

// The gallery's two sheets: where to forward the picture ("Chuyển tiếp ảnh tới"), and what to do with
// an edited picture ("Gửi vào đoạn chat" or "Lưu về máy").
Item {
    id: sheets

    property ImageGallery gallery
    property var editedBytes

    function pickForward(targets) {
        forwardSheet.targets = targets
        forwardSheet.result = undefined
        forwardSheet.open()
    }
    function askAfterEdit(bytes) {
        editedBytes = bytes
        postEditSheet.result = undefined
        postEditSheet.open()
    }

    ForwardSheet {
        id: forwardSheet
        onFinished: result => {
            if (result && sheets.gallery)
                sheets.gallery.forwardTo(result.id, result.name)
        }
    }
    AdaptiveSheet {
        id: postEditSheet
        objectName: "postEditSheet"
        showDragHandle: true
        builder: Component { PostEditSheetContent {} }
        onFinished: result => {
            if (!sheets.gallery)
                return
            if (result === "send")
                sheets.gallery.sendEdited(sheets.editedBytes)
            else if (result === "save")
                sheets.gallery.saveEdited(sheets.editedBytes)
        }
    }
}
