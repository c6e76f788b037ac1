pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Window
import Kestrovane.Theme
import Kestrovane.Widgets

// "Chuyển tiếp ảnh tới": one row per chat (avatar and name), or "Không có cuộc trò chuyện nào".
Column {
    id: content

    property AdaptiveSheet sheet
    readonly property var targets: sheet ? (sheet as ForwardSheet).targets : []

    objectName: "forwardSheetContent"
    padding: 16
    spacing: 8

    AppText {
        text: "Chuyển tiếp ảnh tới"
        font.pixelSize: AppTheme.scaled(17)
        font.bold: true
    }
    AppText {
        visible: content.targets.length === 0
        text: "Không có cuộc trò chuyện nào"
        color: AppTheme.textSecondary
    }
    ListView {
        id: list
        width: content.width - 32
        height: Math.min(contentHeight, Screen.height * 0.6)
        visible: content.targets.length > 0
        clip: true
        model: content.targets
        keyNavigationEnabled: true
        activeFocusOnTab: true
        delegate: Rectangle {
            id: row
            required property var modelData
            required property int index
            width: list.width
            height: 56
            radius: 8
            color: area.containsMouse || (list.activeFocus && list.currentIndex === index)
                   ? AppTheme.alpha(AppTheme.brand, 0.08) : "transparent"
            Accessible.role: Accessible.Button
            Accessible.name: modelData.name
            Keys.onReturnPressed: content.sheet.closeWith(row.modelData)
            UserAvatar {
                id: avatar
                anchors.left: parent.left
                anchors.leftMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                radius: 20
                displayName: row.modelData.name
                imageUrl: row.modelData.avatar
            }
            AppText {
                anchors.left: avatar.right
                anchors.leftMargin: 12
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: row.modelData.name
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            MouseArea { id: area; anchors.fill: parent; hoverEnabled: true; onClicked: content.sheet.closeWith(row.modelData) }
        }
    }
}
