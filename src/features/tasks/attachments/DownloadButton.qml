import QtQuick
import QtQuick.Dialogs
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Tasks

// An attachment's download button: "Tải về", the progress while it downloads ("Đang tải về…"), "Mở thư
// mục chứa tệp" once a copy exists, "Tải lại" after a failure. The save dialog ("Lưu tệp về máy") is
// built at the first tap; when it cannot be built the file goes into the download cache.
Item {
    id: button

    property string url
    property string fileName
    readonly property AttachmentDownload download: dl

    objectName: "downloadButton"
    implicitWidth: 32
    implicitHeight: 32
    Accessible.role: Accessible.Button
    Accessible.name: dl.tip

    AttachmentDownload {
        id: dl
        url: button.url
        fileName: button.fileName
        mode: AttachmentDownload.SaveAs
        onSaveRequested: (suggestedName) => {
            dialogLoader.active = true
            const dialog = dialogLoader.item as FileDialog
            if (!dialog) {
                dl.saveFailed()
                return
            }
            dialog.currentFolder = dl.suggestedSaveFolder()
            dialog.selectedFile = dl.suggestedSaveUrl()
            dialog.open()
        }
    }

    Loader {
        id: dialogLoader
        active: false
        sourceComponent: FileDialog {
            title: "Lưu tệp về máy"
            fileMode: FileDialog.SaveFile
            acceptLabel: "Lưu"
            rejectLabel: "Huỷ"
        }
    }
    Connections {
        target: dialogLoader.item as FileDialog
        function onAccepted() { dl.saveChosen((dialogLoader.item as FileDialog).selectedFile) }
        function onRejected() { dl.saveCancelled() }
    }

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: mouse.containsMouse ? AppTheme.alpha(AppTheme.textPrimary, 0.08) : AppTheme.alpha(AppTheme.textPrimary, 0.04)
    }
    AppIcon {
        anchors.centerIn: parent
        visible: dl.state !== AttachmentDownload.Downloading
        size: 18
        name: dl.state === AttachmentDownload.Downloaded ? "folder-open"
            : dl.state === AttachmentDownload.Error ? "refresh" : "tray-arrow-down"
        color: dl.state === AttachmentDownload.Downloaded ? TaskColors.accent
             : dl.state === AttachmentDownload.Error ? TaskColors.danger : AppTheme.textSecondary
    }
    ProgressRing {
        objectName: "downloadProgress"
        anchors.centerIn: parent
        visible: dl.state === AttachmentDownload.Downloading
        value: dl.progress
        color: TaskColors.accent
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: dl.press()
    }
    FocusableArea {
        id: focusArea
        anchors.fill: parent
        radius: 16
        name: dl.tip
        onActivated: dl.press()
    }
    AppToolTip { visible: mouse.containsMouse && dl.tip !== ""; text: dl.tip }
}
