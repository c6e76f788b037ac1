pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Documents

// "Chia sẻ N tài liệu": people, a role and the chat-notice switch for several documents at once. A
// run that reaches every document closes the sheet with true.
Item {
    id: body
    readonly property StateSheetHost host: parent ? parent.parent as StateSheetHost : null
    readonly property BulkShareState s: host ? host.state as BulkShareState : null

    objectName: "bulkShareSheet"
    implicitHeight: s.inlinePicker ? Math.round(host.windowHeight * 0.7) : column.implicitHeight + 40

    Connections {
        target: body.s
        function onShared() { body.host.sheet.closeWith(true) }
    }

    ColumnLayout {
        id: column
        visible: !body.s.inlinePicker
        x: 20
        y: 12
        width: body.width - 40
        spacing: 10

        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            width: 40; height: 4; radius: 2
            color: AppTheme.alpha(AppTheme.textSecondary, 0.4)
        }
        AppText {
            objectName: "bulkShareTitle"
            Layout.fillWidth: true
            role: AppTheme.titleMedium
            font.weight: Font.Bold
            text: body.s.title
        }
        ShareForm {
            Layout.fillWidth: true
            form: body.s
            wide: body.host.wide
            pickHint: "Chọn người hoặc cả phòng ban…"
            infoText: "Cấp cả email cá nhân và công ty của mỗi người."
            shareLabel: "Chia sẻ"
            onShareRequested: body.s.share()
        }
    }

    Repeater {
        model: body.s.inlinePicker ? 1 : 0
        delegate: EmployeePickerView {
            id: inlineView
            width: body.width
            height: body.height
            inline: true
            picker: EmployeePicker { initiallySelected: body.s.pickedIds }
            onDone: body.s.pickerDone(inlineView.picker)
            onBack: body.s.inlinePicker = false
        }
    }
}
