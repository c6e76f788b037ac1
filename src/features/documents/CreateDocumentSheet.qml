pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Documents

// "Tạo tài liệu mới": a type (Docs or Sheets) and a name; "Tạo tài liệu" creates it and closes the sheet,
// a failure keeps it open with its inputs.
AppDialog {
    id: sheet

    required property DocumentsPageState model
    property string docType: "doc"
    readonly property bool canSubmit: nameField.text.trim().length > 0 && !model.creating

    function submit() {
        if (canSubmit)
            model.create(nameField.text, docType)
    }

    objectName: "createDocumentSheet"
    closePolicy: model.creating ? Popup.NoAutoClose : (Popup.CloseOnEscape | Popup.CloseOnPressOutside)
    onOpened: {
        nameField.text = ""
        docType = "doc"
        nameField.forceActiveFocus()
    }

    content: ColumnLayout {
        implicitWidth: 420
        spacing: 12
        Connections {
            target: sheet.model
            function onCreateFinished(ok) {
                if (ok)
                    sheet.close()
            }
        }
        RowLayout {
            spacing: 12
            AppIcon { name: "file-document"; size: 28; color: AppTheme.brand }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                AppText { role: AppTheme.titleMedium; font.weight: Font.Bold; text: "Tạo tài liệu mới" }
                AppText { role: AppTheme.bodySmall; color: AppTheme.textSecondary; text: "Chọn loại và đặt tên tài liệu" }
            }
            DocumentsButton {
                iconName: "close"
                label: ""
                accessibleName: "Đóng"
                enabled: !sheet.model.creating
                onClicked: sheet.close()
            }
        }
        AppText { font.weight: Font.Bold; text: "Loại tài liệu" }
        RowLayout {
            spacing: 12
            Repeater {
                model: [{ type: "doc", label: "Tài liệu (Docs)", icon: "file-document" },
                        { type: "sheet", label: "Bảng tính (Sheets)", icon: "table" }]
                AbstractButton {
                    id: card
                    required property var modelData
                    readonly property bool chosen: sheet.docType === card.modelData.type
                    objectName: "createType_" + card.modelData.type
                    Layout.fillWidth: true
                    implicitHeight: 72
                    enabled: !sheet.model.creating
                    checkable: true
                    checked: chosen
                    focusPolicy: Qt.StrongFocus
                    Accessible.name: card.modelData.label
                    onClicked: sheet.docType = card.modelData.type
                    contentItem: ColumnLayout {
                        spacing: 4
                        AppIcon {
                            Layout.alignment: Qt.AlignHCenter
                            name: card.modelData.icon
                            size: 24
                            color: card.chosen ? AppTheme.brand : AppTheme.textSecondary
                        }
                        AppText {
                            Layout.alignment: Qt.AlignHCenter
                            font.weight: card.chosen ? Font.Bold : Font.Normal
                            color: card.chosen ? AppTheme.brand : AppTheme.textPrimary
                            text: card.modelData.label
                        }
                    }
                    background: Rectangle {
                        radius: 12
                        color: card.chosen ? AppTokens.brandTint : "transparent"
                        border.width: card.visualFocus ? 3 : card.chosen ? 2 : 1
                        border.color: card.chosen || card.visualFocus ? AppTheme.brand : AppTheme.border
                    }
                }
            }
        }
        AppText { font.weight: Font.Bold; text: "Tên tài liệu" }
        TextField {
            id: nameField
            objectName: "createDocumentName"
            Layout.fillWidth: true
            enabled: !sheet.model.creating
            placeholderText: "VD: Báo cáo quý 3"
            placeholderTextColor: AppTheme.textFaint
            color: AppTheme.textPrimary
            font.family: AppTheme.fontFamily
            font.pixelSize: AppTheme.bodyLarge.size
            selectByMouse: true
            Accessible.name: "Tên tài liệu"
            onAccepted: sheet.submit()
            background: Rectangle {
                radius: AppTheme.inputRadius
                color: AppTokens.inputFill
                border.width: nameField.activeFocus ? 2 : 1
                border.color: nameField.activeFocus ? AppTheme.brand : AppTheme.border
            }
        }
    }

    AppDialogButton {
        kind: "cancel"
        text: "Huỷ"
        enabled: !sheet.model.creating
        onClicked: sheet.close()
    }
    AppDialogButton {
        objectName: "createDocumentSubmit"
        kind: "primary"
        text: "Tạo tài liệu"
        enabled: sheet.canSubmit
        onClicked: sheet.submit()
    }
}
