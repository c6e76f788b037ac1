import QtQuick
import Kestrovane.Chat

// Fills the composer's send paths for attachments: the photo picker, the attach menu and its two
// pickers, the microphone, and the disabled state while an upload or zip runs.
QtObject {
    id: seams

    required property RoomAttachments attachments
    required property ComposerSlot slot
    required property AttachMenu menu

    readonly property ChatComposer view: slot.item ? slot.item as ChatComposer : null

    // The field's right-button menu with "Dán ảnh".
    property ComposerFieldMenu fieldMenu: ComposerFieldMenu {
        attachments: seams.attachments
        field: seams.view ? seams.view.field : null
    }
    property MouseArea fieldTap: MouseArea {
        parent: seams.view ? seams.view.field : null
        width: parent ? parent.width : 0
        height: parent ? parent.height : 0
        acceptedButtons: Qt.RightButton
        cursorShape: Qt.IBeamCursor
        onClicked: seams.fieldMenu.popup()
    }

    // The send paths are functions: given once the composer's view exists.
    onViewChanged: {
        if (!seams.view)
            return
        seams.view.pickImages = () => seams.attachments.pickFromGallery()
        seams.view.pickFile = () => seams.attachments.pickFile()
        seams.view.pickFolder = () => seams.attachments.pickFolder()
        seams.view.showAttachMenu = () => seams.menu.popup()
        seams.view.startRecording = () => seams.attachments.voice.start()
    }

    property Binding uploading: Binding {
        target: seams.view
        when: seams.view !== null
        property: "uploading"
        value: seams.attachments.queue !== null && seams.attachments.queue.busy
    }
}
