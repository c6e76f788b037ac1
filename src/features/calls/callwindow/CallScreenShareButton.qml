pragma ComponentBehavior: Bound
import QtQuick
import Kestrovane.Calls

// Sharing a screen or window: while nothing is shared, a tap lists this window's screens and windows
// in a picker and the chosen one is asked of the main window ("startScreenShare"); while sharing, a
// tap stops it ("stopScreenShare") without a picker.
CallRoundButton {
    id: share

    required property CallWindowViewModel view
    property bool loading: false

    objectName: "callScreenShareButton"
    icon: view.screenSharing ? "monitor-off" : "monitor-share"
    active: view.screenSharing
    tip: view.screenSharing ? "Dừng chia sẻ màn hình" : "Chia sẻ màn hình"
    interactive: !loading

    onTapped: {
        if (share.view.screenSharing) {
            share.view.stopScreenShare()
            return
        }
        if (share.loading)
            return
        share.loading = true
        const entries = share.view.screenSources()
        share.loading = false
        const picker = pickerComponent.createObject(share, { entries: entries })
        picker.x = (share.width - picker.width) / 2
        picker.y = -picker.height - 10
        picker.open()
    }

    Component {
        id: pickerComponent
        CallPickerPopup {
            objectName: "screenSourcePicker"
            emptyText: "Không tìm thấy nguồn để chia sẻ"
            maxHeight: 380
            onChosen: (entry) => share.view.startScreenShare(entry.id, entry.isWindow)
            onClosed: {
                share.takeFocus()
                destroy()
            }
        }
    }
}
