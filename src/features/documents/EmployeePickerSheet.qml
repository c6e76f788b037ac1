import QtQuick
import Kestrovane.Widgets
import Kestrovane.Documents

// The employee picker in a sheet of its own (narrow windows): "Xong" closes it with true, the x
// without a result.
Item {
    id: body
    readonly property StateSheetHost host: parent ? parent.parent as StateSheetHost : null
    readonly property EmployeePickerModel model: host ? host.state as EmployeePickerModel : null

    implicitHeight: host ? Math.round(host.windowHeight * 0.9) : 400

    EmployeePickerView {
        anchors.fill: parent
        picker: body.model
        onDone: body.host.sheet.closeWith(true)
        onCloseRequested: body.host.sheet.close()
    }
}
