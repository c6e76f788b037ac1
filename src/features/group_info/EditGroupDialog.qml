import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.GroupInfo

// The edit form of a group: name and description, "Lưu". Closes itself after a successful save; any
// dismissal discards the edits.
Popup {
    id: dialog

    property string groupId
    property string name
    property string description
    property bool notification: false

    objectName: "editGroupDialog"
    parent: T.Overlay.overlay
    modal: true
    dim: true
    T.Overlay.modal: Rectangle { color: AppTokens.modalBarrier }
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: 20
    width: Math.min(460, (parent ? parent.width : 460) - 32)
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? Math.max(32, Math.round((parent.height - height) / 2)) : 0
    onOpened: nameField.input.forceActiveFocus()

    GroupEditState {
        id: form
        groupId: dialog.groupId
        notification: dialog.notification
        name: nameField.text
        description: descriptionField.text
        onSaved: dialog.close()
    }

    background: Rectangle { radius: 16; color: AppTheme.dialogSurface }

    Column {
        width: parent.width
        spacing: 14
        AppText {
            objectName: "editGroupTitle"
            width: parent.width
            role: AppTheme.titleLarge
            font.weight: Font.Bold
            text: form.title
        }
        StyledField {
            id: nameField
            objectName: "editGroupName"
            width: parent.width
            label: form.nameLabel
            icon: form.nameIcon
            text: dialog.name
            enterKeyType: Qt.EnterKeyNext
            onAccepted: descriptionField.input.forceActiveFocus()
        }
        StyledField {
            id: descriptionField
            objectName: "editGroupDescription"
            width: parent.width
            label: "Mô tả (tuỳ chọn)"
            text: dialog.description
            onAccepted: form.submit()
        }
        Button {
            id: save
            objectName: "editGroupSave"
            width: parent.width
            height: 48
            enabled: !form.busy
            text: "Lưu"
            Accessible.name: text
            onClicked: form.submit()
            contentItem: Item {
                AppText {
                    anchors.centerIn: parent
                    visible: !form.busy
                    color: AppTheme.onBrand
                    font.weight: Font.Bold
                    text: save.text
                }
                BusyIndicator { anchors.centerIn: parent; width: 22; height: 22; running: form.busy; visible: form.busy }
            }
            background: Rectangle {
                radius: AppTheme.buttonRadius
                color: save.enabled ? AppTheme.brand : AppTokens.disabledButton
                border.width: save.visualFocus ? 2 : 0
                border.color: AppTheme.textPrimary
            }
        }
    }
}
