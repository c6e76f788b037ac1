pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Kestrovane.Widgets
import Kestrovane.Media
import Kestrovane.Theme

// "Chuyển tiếp tới": one row per chat offered; a tap answers that chat's index, a dismissal nothing.
Popup {
    id: dialog

    property var targets: []
    signal chosen(int index)

    parent: T.Overlay.overlay
    modal: true
    dim: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: 0
    width: Math.min(420, (parent ? parent.width : 420) - 40)
    height: Math.min(520, header.height + list.contentHeight + 8)
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? Math.round((parent.height - height) / 2) : 0
    background: Rectangle { color: MediaColors.dialog; radius: 16 }

    Text {
        id: header
        width: parent.width
        padding: 20
        text: "Chuyển tiếp tới"
        textFormat: Text.PlainText
        color: MediaColors.ink
        font.pixelSize: AppTheme.scaled(17)
        font.bold: true
    }
    ListView {
        id: list
        objectName: "forwardTargets"
        anchors { left: parent.left; right: parent.right; top: header.bottom; bottom: parent.bottom; bottomMargin: 8 }
        clip: true
        model: dialog.targets
        delegate: ItemDelegate {
            id: row
            required property var modelData
            required property int index
            width: ListView.view.width
            height: 56
            contentItem: Row {
                spacing: 12
                UserAvatar {
                    radius: 20
                    imageUrl: row.modelData.avatarUrl
                    displayName: row.modelData.name
                    plainLoader: true
                    anchors.verticalCenter: parent.verticalCenter
                }
                Text {
                    width: row.width - 80
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.modelData.name
                    textFormat: Text.PlainText
                    color: MediaColors.ink
                    elide: Text.ElideRight
                    font.pixelSize: AppTheme.bodyMedium.size
                }
            }
            onClicked: {
                dialog.close()
                dialog.chosen(row.index)
            }
        }
    }
}
