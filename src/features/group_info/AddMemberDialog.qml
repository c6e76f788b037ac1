pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.GroupInfo

// Adding people to a group (recipients to a notification channel): search by name or department, pick
// several, "Thêm (n)".
Popup {
    id: dialog

    property string groupId
    property bool notification: false

    objectName: "addMemberDialog"
    parent: T.Overlay.overlay
    modal: true
    dim: true
    T.Overlay.modal: Rectangle { color: AppTokens.modalBarrier }
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: 16
    width: Math.min(480, (parent ? parent.width : 480) - 32)
    height: (parent ? parent.height : 640) * 0.78
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? Math.round((parent.height - height) / 2) : 0
    onOpened: search.forceActiveFocus()

    AddMemberState {
        id: sheet
        groupId: dialog.groupId
        notification: dialog.notification
        onDone: dialog.close()
    }

    background: Rectangle { radius: 20; color: AppTheme.dialogSurface }

    Item {
        anchors.fill: parent
        Item {
            id: titleRow
            width: parent.width
            height: 40
            AppText {
                objectName: "addMemberTitle"
                anchors.verticalCenter: parent.verticalCenter
                role: AppTheme.titleLarge
                font.weight: Font.Bold
                text: sheet.title
            }
            AbstractButton {
                id: closeButton
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: 36
                height: 36
                Accessible.name: "Đóng"
                onClicked: dialog.close()
                background: Rectangle {
                    radius: 18
                    color: closeButton.hovered ? AppTheme.alpha(AppTheme.textPrimary, 0.06) : "transparent"
                    border.width: closeButton.visualFocus ? 2 : 0
                    border.color: AppTheme.brand
                }
                contentItem: AppIcon { name: "close"; size: 20; color: AppTheme.textPrimary }
            }
        }
        TextField {
            id: search
            objectName: "addMemberSearch"
            anchors.top: titleRow.bottom
            anchors.topMargin: 8
            width: parent.width
            leftPadding: 36
            placeholderText: "Tìm theo tên hoặc phòng ban..."
            font.pixelSize: AppTheme.bodySmall.size
            placeholderTextColor: AppTheme.textFaint
            color: AppTheme.textPrimary
            font.family: AppTheme.fontFamily
            Accessible.name: placeholderText
            onTextChanged: sheet.setSearchText(text)
            AppIcon { x: 10; anchors.verticalCenter: parent.verticalCenter; name: "search"; size: 18; color: AppTheme.textSecondary }
            background: Rectangle {
                implicitHeight: 44
                radius: AppTheme.inputRadius
                color: AppTokens.inputFill
                border.width: search.activeFocus ? 2 : 0
                border.color: AppTheme.brand
            }
        }
        Item {
            id: listArea
            anchors.top: search.bottom
            anchors.topMargin: 8
            anchors.bottom: addButton.top
            anchors.bottomMargin: 8
            width: parent.width
            LoadingView { anchors.fill: parent; visible: sheet.peopleState === AddMemberController.Loading }
            AppText {
                objectName: "addMemberMessage"
                anchors.centerIn: parent
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                visible: sheet.peopleState === AddMemberController.Failed
                         || (sheet.peopleState === AddMemberController.Ready && sheet.rows.length === 0)
                role: AppTheme.bodyMedium
                color: AppTheme.textSecondary
                text: sheet.peopleState === AddMemberController.Failed ? "Không tải được danh sách người dùng" : sheet.emptyText
            }
            ListView {
                id: people
                objectName: "addMemberList"
                anchors.fill: parent
                clip: true
                spacing: 6
                visible: sheet.peopleState === AddMemberController.Ready
                model: sheet.rows
                ScrollBar.vertical: AppScrollBar {}
                delegate: AbstractButton {
                    id: row
                    required property var modelData
                    width: people.width
                    height: 60
                    enabled: !sheet.submitting
                    Accessible.name: modelData.name
                    Accessible.role: Accessible.CheckBox
                    Accessible.checked: modelData.selected
                    onClicked: sheet.toggle(modelData.userId)
                    background: Rectangle {
                        radius: 12
                        color: row.modelData.selected ? AppTheme.brandTint : (row.hovered ? AppTheme.alpha(AppTheme.textPrimary, 0.04) : "transparent")
                        border.width: row.visualFocus ? 2 : (row.modelData.selected ? 1 : 0)
                        border.color: AppTheme.brand
                    }
                    Item {
                        anchors.fill: parent
                        UserAvatar {
                            id: face
                            x: 8
                            anchors.verticalCenter: parent.verticalCenter
                            radius: 20
                            imageUrl: row.modelData.avatarUrl
                            displayName: row.modelData.name
                            tapAction: function() { sheet.toggle(row.modelData.userId) }
                        }
                        Column {
                            anchors.left: face.right
                            anchors.leftMargin: 10
                            anchors.right: box.left
                            anchors.rightMargin: 8
                            anchors.verticalCenter: parent.verticalCenter
                            AppText { width: parent.width; role: AppTheme.bodyLarge; elide: Text.ElideRight; text: row.modelData.name }
                            AppText { width: parent.width; role: AppTheme.bodySmall; color: AppTheme.textSecondary; elide: Text.ElideRight; text: row.modelData.subtitle }
                        }
                        CheckBox {
                            id: box
                            anchors.right: parent.right
                            anchors.rightMargin: 4
                            anchors.verticalCenter: parent.verticalCenter
                            checked: row.modelData.selected
                            enabled: !sheet.submitting
                            focusPolicy: Qt.NoFocus
                            onToggled: sheet.toggle(row.modelData.userId)
                        }
                    }
                }
            }
        }
        Button {
            id: addButton
            objectName: "addMemberSubmit"
            anchors.bottom: parent.bottom
            width: parent.width
            height: 48
            enabled: sheet.selectedCount > 0 && !sheet.submitting
            text: sheet.buttonText
            Accessible.name: text
            onClicked: sheet.add()
            contentItem: Item {
                AppText { anchors.centerIn: parent; visible: !sheet.submitting; color: AppTheme.onBrand; font.weight: Font.Bold; text: addButton.text }
                BusyIndicator { anchors.centerIn: parent; visible: sheet.submitting; running: sheet.submitting; width: 22; height: 22 }
            }
            background: Rectangle {
                radius: AppTheme.buttonRadius
                color: addButton.enabled || sheet.submitting ? AppTheme.brand : AppTokens.disabledButton
                border.width: addButton.visualFocus ? 2 : 0
                border.color: AppTheme.textPrimary
            }
        }
    }
}
