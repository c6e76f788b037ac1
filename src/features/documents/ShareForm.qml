pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Documents

// The "add people" part of both share sheets: the picker button, a chip per picked person, the role,
// the information line, the chat-notice switch and the share button.
ColumnLayout {
    id: shareForm

    required property ShareFormState form
    required property bool wide
    property string pickHint: "Chọn nhân sự hoặc cả phòng ban…"
    property string infoText: "Chia sẻ cho cả email cá nhân và email công ty của nhân sự."
    property string shareLabel: "Chia sẻ"

    signal shareRequested()

    spacing: 10

    DocumentsButton {
        objectName: "sharePickPeople"
        Layout.fillWidth: true
        iconName: "account-plus"
        label: shareForm.form.pickedCount > 0 ? "Đã chọn " + shareForm.form.pickedCount + " người" : shareForm.pickHint
        onClicked: shareForm.form.openPicker(shareForm.wide)
    }

    Flow {
        Layout.fillWidth: true
        visible: shareForm.form.pickedCount > 0
        spacing: 6
        Repeater {
            model: shareForm.form.pickedNames
            Rectangle {
                id: chip
                required property string modelData
                required property int index
                objectName: "pickedChip" + index
                height: 32
                width: chipRow.implicitWidth + 16
                radius: 16
                color: AppTokens.brandTint
                RowLayout {
                    id: chipRow
                    anchors.centerIn: parent
                    spacing: 4
                    AppText { text: chip.modelData; font.weight: Font.DemiBold }
                    DocumentsButton {
                        implicitHeight: 24
                        iconName: "close"
                        label: ""
                        accessibleName: "Bỏ " + chip.modelData
                        onClicked: shareForm.form.removePicked(shareForm.form.pickedIds[chip.index])
                    }
                }
            }
        }
    }

    AppText { text: "Vai trò"; font.weight: Font.Bold }
    RoleSegments {
        objectName: "shareRole"
        Layout.fillWidth: true
        role: shareForm.form.role
        onPicked: chosen => shareForm.form.role = chosen
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 8
        AppIcon { name: "info-outline"; size: 18; color: AppTheme.textSecondary }
        AppText {
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            role: AppTheme.bodySmall
            color: AppTheme.textSecondary
            text: shareForm.infoText
        }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 8
        AppIcon { name: "chat"; size: 18; color: AppTheme.textSecondary }
        AppText { Layout.fillWidth: true; text: "Nhắn tin báo cho người nhận" }
        AppSwitch {
            id: notifySwitch
            objectName: "shareNotify"
            checked: shareForm.form.notify
            Accessible.name: "Nhắn tin báo cho người nhận"
            onToggled: shareForm.form.notify = checked
        }
    }

    Button {
        id: shareButton
        objectName: "shareSubmit"
        Layout.fillWidth: true
        implicitHeight: 46
        enabled: shareForm.form.pickedCount > 0 && !shareForm.form.sharing
        Accessible.name: shareForm.shareLabel
        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()
        onClicked: shareForm.shareRequested()
        contentItem: Item {
            implicitHeight: 24
            BusyIndicator {
                anchors.centerIn: parent
                width: 24; height: 24
                visible: shareForm.form.sharing
                running: visible
            }
            AppText {
                anchors.centerIn: parent
                visible: !shareForm.form.sharing
                color: AppTheme.onBrand
                font.weight: Font.Bold
                text: shareForm.shareLabel
            }
        }
        background: Rectangle {
            radius: 12
            color: shareButton.enabled ? AppTheme.brand : AppTokens.disabledButton
            border.width: shareButton.visualFocus ? 2 : 0
            border.color: AppTheme.textPrimary
        }
    }
}
