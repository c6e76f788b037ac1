pragma ComponentBehavior: Bound
import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets

// After an edit: "Gửi vào đoạn chat" answers "send", "Lưu về máy" answers "save".
Column {
    id: content

    property AdaptiveSheet sheet

    objectName: "postEditSheetContent"
    topPadding: 8
    bottomPadding: 8

    Repeater {
        model: [
            { label: "Gửi vào đoạn chat", value: "send", icon: "send" },
            { label: "Lưu về máy", value: "save", icon: "tray-arrow-down" }
        ]
        delegate: Rectangle {
            id: row
            required property var modelData
            width: content.width
            height: 52
            color: area.containsMouse || activeFocus ? AppTheme.alpha(AppTheme.brand, 0.08) : "transparent"
            activeFocusOnTab: true
            Accessible.role: Accessible.Button
            Accessible.name: modelData.label
            Keys.onReturnPressed: content.sheet.closeWith(row.modelData.value)
            Keys.onSpacePressed: content.sheet.closeWith(row.modelData.value)
            AppIcon {
                id: icon
                anchors.left: parent.left
                anchors.leftMargin: 20
                anchors.verticalCenter: parent.verticalCenter
                name: row.modelData.icon
                size: 22
                color: AppTheme.brand
            }
            AppText {
                anchors.left: icon.right
                anchors.leftMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                text: row.modelData.label
            }
            MouseArea { id: area; anchors.fill: parent; hoverEnabled: true; onClicked: content.sheet.closeWith(row.modelData.value) }
        }
    }
}
