pragma ComponentBehavior: Bound
import QtQuick
import Kestrovane.Theme
import Kestrovane.Chat

// The four filter chips, "Tất cả", "Chưa đọc", "Nhóm" and "Tin nhắn riêng", scrolling sideways; the
// selected one in bold accent green on a green tint.
Flickable {
    id: bar

    property int selected: ChatFilter.All
    signal chosen(int filter)

    objectName: "chatFilterBar"
    implicitHeight: 44
    contentWidth: chips.width + 24
    contentHeight: height
    flickableDirection: Flickable.HorizontalFlick
    boundsBehavior: Flickable.StopAtBounds
    clip: true

    readonly property var labels: ["Tất cả", "Chưa đọc", "Nhóm", "Tin nhắn riêng"]

    Row {
        id: chips
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 6
        Repeater {
            model: [ChatFilter.All, ChatFilter.Unread, ChatFilter.Groups, ChatFilter.Direct]
            delegate: Rectangle {
                id: chip
                required property int modelData
                required property int index
                readonly property bool isSelected: bar.selected === modelData
                objectName: "filterChip" + index
                width: label.implicitWidth + 24
                height: 32
                radius: 16
                color: isSelected ? AppTheme.alpha(AppTheme.brand, AppTheme.dark ? 0.28 : 0.12) : "transparent"
                border.width: activeFocus ? AppTheme.focusBorderWidth : 0
                border.color: AppTheme.brand
                activeFocusOnTab: true
                Accessible.role: Accessible.Button
                Accessible.name: label.text
                Accessible.checked: isSelected
                Keys.onReturnPressed: bar.chosen(modelData)
                Keys.onSpacePressed: bar.chosen(modelData)
                Behavior on color { ColorAnimation { duration: 200 } }
                AppText {
                    id: label
                    anchors.centerIn: parent
                    text: bar.labels[chip.index]
                    color: chip.isSelected ? AppTheme.brand : AppTheme.textPrimary
                    font.weight: chip.isSelected ? Font.Bold : Font.Normal
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: bar.chosen(chip.modelData)
                }
            }
        }
    }
}
