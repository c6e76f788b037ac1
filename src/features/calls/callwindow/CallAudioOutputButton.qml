pragma ComponentBehavior: Bound
import QtQuick
import Kestrovane.Calls

// Choosing where the call's sound plays: a tap lists this window's playback devices with a check on
// the current one; choosing another device switches this window's engine to it and tells the main
// window ("setAudioOutput"). Choosing the current one, or closing the list, does nothing.
CallRoundButton {
    id: output

    required property CallWindowViewModel view
    property bool loading: false

    objectName: "callAudioOutputButton"
    icon: "volume-high"
    tip: "Đổi nguồn ra âm thanh"

    onTapped: {
        if (output.loading)
            return
        output.loading = true
        const outputs = output.view.audioOutputs()
        output.loading = false
        const devices = outputs.devices.map(d => ({ kind: "device", id: d.id, name: d.name }))
        const picker = pickerComponent.createObject(output, { entries: devices, currentId: outputs.currentId })
        picker.x = (output.width - picker.width) / 2
        picker.y = -picker.height - 10
        picker.open()
    }

    Component {
        id: pickerComponent
        CallPickerPopup {
            objectName: "audioOutputPicker"
            emptyText: "Không tìm thấy thiết bị phát"
            maxHeight: output.Window.height > 0 ? output.Window.height - 16 : 600
            onChosen: (entry) => output.view.chooseAudioOutput(entry.id)
            onClosed: {
                output.takeFocus()
                destroy()
            }
        }
    }
}
