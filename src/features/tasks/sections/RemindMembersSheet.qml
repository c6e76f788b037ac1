pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Tasks

// "Nhắc thành viên nào?": "Chọn tất cả" / "Bỏ chọn hết", a check box per member, and "Nhắc N người", which
// closes the sheet with true.
Item {
    id: body
    readonly property StateSheetHost host: parent ? parent.parent as StateSheetHost : null
    readonly property RemindChoiceState choice: host ? host.state as RemindChoiceState : null

    objectName: "remindChoice"
    implicitHeight: column.implicitHeight + 32

    Column {
        id: column
        x: 16; y: 16
        width: body.width - 32
        spacing: 10
        Item {
            width: parent.width
            height: 36
            AppText {
                anchors.verticalCenter: parent.verticalCenter
                role: AppTheme.titleMedium
                font.weight: Font.Bold
                text: "Nhắc thành viên nào?"
            }
            OutlineButton {
                objectName: "remindSelectAll"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                implicitHeight: 32
                text: body.choice ? body.choice.selectAllText : ""
                onClicked: body.choice.toggleAll()
            }
        }
        ListView {
            width: parent.width
            height: Math.min(contentHeight, body.host ? body.host.windowHeight * 0.45 : 300)
            clip: true
            model: body.choice ? body.choice.members : []
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: AppScrollBar {}
            delegate: Item {
                id: row
                required property var modelData
                objectName: "remindRow"
                width: ListView.view.width
                height: 52
                UserAvatar {
                    id: avatar
                    x: 4
                    anchors.verticalCenter: parent.verticalCenter
                    radius: 18
                    imageUrl: row.modelData.avatar
                    displayName: row.modelData.name
                    tapAction: function () { body.choice.toggle(row.modelData.id) }
                }
                AppText {
                    anchors.left: avatar.right
                    anchors.leftMargin: 10
                    anchors.right: box.left
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    elide: Text.ElideRight
                    text: row.modelData.name
                }
                CheckBox {
                    id: box
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    checked: row.modelData.selected
                    Accessible.name: row.modelData.name
                    onToggled: body.choice.toggle(row.modelData.id)
                }
            }
        }
        OutlineButton {
            objectName: "remindSend"
            width: parent.width
            filled: true
            enabled: body.choice !== null && body.choice.canSend
            text: body.choice ? body.choice.buttonText : "Nhắc"
            onClicked: body.host.sheet.closeWith(true)
        }
    }
}
