pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Documents

// "Chọn người chia sẻ": the ERP directory with a search, department chips and select-all. Inline (in
// place of a share sheet's content) it has a back arrow; in its own sheet a drag handle and an x.
ColumnLayout {
    id: view

    required property EmployeePickerModel picker
    property bool inline: false

    signal done()
    signal back()
    signal closeRequested()

    objectName: "employeePicker"
    spacing: 8

    Rectangle {
        visible: !view.inline
        Layout.alignment: Qt.AlignHCenter
        Layout.topMargin: 8
        width: 40; height: 4; radius: 2
        color: AppTheme.alpha(AppTheme.textSecondary, 0.4)
    }

    RowLayout {
        Layout.fillWidth: true
        Layout.leftMargin: 12
        Layout.rightMargin: 12
        Layout.topMargin: view.inline ? 12 : 0
        spacing: 8
        DocumentsButton {
            visible: view.inline
            iconName: "arrow-left"
            label: ""
            accessibleName: "Quay lại"
            onClicked: view.back()
        }
        AppText {
            Layout.fillWidth: true
            role: AppTheme.titleMedium
            font.weight: Font.Bold
            elide: Text.ElideRight
            text: "Chọn người chia sẻ"
        }
        DocumentsButton {
            visible: !view.inline
            iconName: "close"
            label: ""
            accessibleName: "Đóng"
            onClicked: view.closeRequested()
        }
    }

    TextField {
        id: search
        objectName: "pickerSearch"
        Layout.fillWidth: true
        Layout.leftMargin: 12
        Layout.rightMargin: 12
        leftPadding: 40
        placeholderText: "Tìm theo tên, mã, phòng ban"
        placeholderTextColor: AppTheme.textFaint
        color: AppTheme.textPrimary
        font.family: AppTheme.fontFamily
        font.pixelSize: AppTheme.bodyLarge.size
        selectByMouse: true
        Accessible.name: placeholderText
        onTextEdited: view.picker.query = text
        background: Rectangle {
            radius: AppTheme.inputRadius
            color: AppTokens.inputFill
            border.width: search.activeFocus ? 2 : 1
            border.color: search.activeFocus ? AppTheme.brand : AppTheme.border
            AppIcon { x: 10; anchors.verticalCenter: parent.verticalCenter; name: "search"; size: 20; color: AppTheme.textSecondary }
        }
    }

    ListView {
        id: chips
        objectName: "pickerDepartments"
        Layout.fillWidth: true
        Layout.leftMargin: 12
        Layout.rightMargin: 12
        implicitHeight: 50
        visible: view.picker.departmentIds.length > 0
        orientation: ListView.Horizontal
        spacing: 6
        clip: true
        model: view.picker.departmentIds.length + 1
        ScrollBar.horizontal: ScrollBar { policy: ScrollBar.AlwaysOn; height: 4 }
        delegate: AbstractButton {
            id: chip
            required property int index
            readonly property string departmentId: index === 0 ? "" : view.picker.departmentIds[index - 1]
            readonly property bool chosen: view.picker.department === departmentId
            objectName: "departmentChip" + index
            y: 6
            implicitHeight: 34
            implicitWidth: implicitContentWidth + 24
            focusPolicy: Qt.StrongFocus
            text: index === 0 ? "Tất cả" : view.picker.departmentNames[index - 1]
            Accessible.name: text
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
            onClicked: view.picker.department = departmentId
            contentItem: AppText {
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                font.weight: chip.chosen ? Font.Bold : Font.Normal
                color: chip.chosen ? AppTheme.brand : AppTheme.textPrimary
                text: chip.text
            }
            background: Rectangle {
                radius: 17
                color: chip.chosen ? AppTokens.brandTint : "transparent"
                border.width: chip.visualFocus ? 2 : 1
                border.color: chip.visualFocus || chip.chosen ? AppTheme.brand : AppTheme.border
            }
        }
    }

    DocumentsButton {
        objectName: "pickerSelectAll"
        Layout.leftMargin: 12
        visible: view.picker.grantableCount > 0
        iconName: view.picker.allSelected ? "check-circle" : "plus-circle"
        label: view.picker.allSelected ? "Bỏ chọn tất cả" : "Chọn tất cả (" + view.picker.grantableCount + ")"
        onClicked: view.picker.toggleAll()
    }

    Item {
        Layout.fillWidth: true
        Layout.fillHeight: true
        implicitHeight: 240

        BusyIndicator {
            anchors.centerIn: parent
            visible: view.picker.status === EmployeePickerModel.Loading
            running: visible
        }
        ColumnLayout {
            anchors.centerIn: parent
            width: parent.width - 32
            visible: view.picker.status === EmployeePickerModel.Failed
            spacing: 8
            AppText {
                objectName: "pickerError"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                color: AppTheme.danger
                text: view.picker.errorText
            }
            DocumentsButton {
                Layout.alignment: Qt.AlignHCenter
                label: "Thử lại"
                onClicked: view.picker.retry()
            }
        }
        AppText {
            anchors.centerIn: parent
            visible: view.picker.status === EmployeePickerModel.Loaded && rows.count === 0
            color: AppTheme.textSecondary
            text: "Không tìm thấy nhân sự nào"
        }
        ListView {
            id: rows
            objectName: "pickerRows"
            anchors.fill: parent
            clip: true
            visible: view.picker.status === EmployeePickerModel.Loaded
            model: view.picker
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: AppScrollBar {}
            delegate: ItemDelegate {
                id: row
                required property string employeeId
                required property string name
                required property string detail
                required property bool selected
                required property bool grantable
                required property string pill
                required property bool granted
                objectName: "pickerRow_" + employeeId
                width: ListView.view.width
                height: 56
                leftPadding: 16
                rightPadding: 16
                focusPolicy: row.grantable ? Qt.StrongFocus : Qt.NoFocus
                Accessible.name: name
                Keys.onSpacePressed: view.picker.toggle(row.employeeId)
                Keys.onReturnPressed: view.picker.toggle(row.employeeId)
                onClicked: view.picker.toggle(row.employeeId)
                background: Rectangle {
                    color: row.hovered && row.grantable ? AppTheme.alpha(AppTheme.textPrimary, 0.05) : "transparent"
                    border.width: row.visualFocus ? 2 : 0
                    border.color: AppTheme.brand
                }
                contentItem: RowLayout {
                    spacing: 10
                    Item {
                        implicitWidth: 28
                        implicitHeight: 28
                        CheckBox {
                            anchors.centerIn: parent
                            padding: 0
                            visible: row.grantable
                            checked: row.selected
                            focusPolicy: Qt.NoFocus
                            onClicked: view.picker.toggle(row.employeeId)
                        }
                    }
                    ErpAvatar { name: row.name; size: 34; opacity: row.grantable ? 1 : 0.5 }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        AppText {
                            Layout.fillWidth: true
                            elide: Text.ElideRight
                            font.weight: Font.DemiBold
                            color: AppTheme.textPrimary
                            opacity: row.grantable ? 1 : 0.55
                            text: row.name
                        }
                        AppText {
                            Layout.fillWidth: true
                            elide: Text.ElideRight
                            role: AppTheme.bodySmall
                            color: AppTheme.textSecondary
                            text: row.detail
                        }
                    }
                    Pill {
                        objectName: "pickerPill"
                        visible: row.pill !== ""
                        ink: row.granted ? AppTheme.brand : AppTokens.warning
                        text: row.pill
                    }
                }
            }
        }
    }

    Button {
        id: doneButton
        objectName: "pickerDone"
        Layout.fillWidth: true
        Layout.margins: 12
        implicitHeight: 46
        Accessible.name: view.picker.doneLabel
        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()
        onClicked: view.done()
        contentItem: AppText {
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            color: AppTheme.onBrand
            font.weight: Font.Bold
            text: view.picker.doneLabel
        }
        background: Rectangle {
            radius: 12
            color: AppTheme.brand
            border.width: doneButton.visualFocus ? 2 : 0
            border.color: AppTheme.textPrimary
        }
    }
}
