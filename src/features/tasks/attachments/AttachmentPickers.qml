import QtQuick
import QtQuick.Dialogs
import Kestrovane.Tasks

// The "Thêm" menu's file pickers: any file for "Tải tệp lên", an HTML page for "Tải file HTML lên". The
// picked file goes to the section as a path and is streamed to the upload.
Item {
    id: host

    property TaskAttachmentsState attachments

    function pick(kind) {
        if (kind === "html")
            htmlPicker.open()
        else
            filePicker.open()
    }

    FileDialog {
        id: filePicker
        title: "Tải tệp lên"
        fileMode: FileDialog.OpenFile
        acceptLabel: "Chọn"
        rejectLabel: "Huỷ"
        onAccepted: if (host.attachments) host.attachments.uploadFile(selectedFile)
    }
    FileDialog {
        id: htmlPicker
        title: "Tải file HTML lên"
        fileMode: FileDialog.OpenFile
        acceptLabel: "Chọn"
        rejectLabel: "Huỷ"
        nameFilters: ["Trang HTML (*.html *.htm)"]
        onAccepted: if (host.attachments) host.attachments.uploadHtml(selectedFile)
    }
}
