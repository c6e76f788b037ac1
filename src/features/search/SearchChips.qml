pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Search

// The four filter chips of global search; the selected one filled in the accent colour with white bold
// text and icon.
Flickable {
    id: strip

    required property SearchState search

    implicitHeight: 48
    contentWidth: chips.width + 24
    flickableDirection: Flickable.HorizontalFlick
    boundsBehavior: Flickable.StopAtBounds
    clip: true

    Row {
        id: chips
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
        Repeater {
            model: [
                { key: SearchFilter.All, label: "Tất cả", icon: "view-column", name: "searchChipAll" },
                { key: SearchFilter.People, label: "Thành viên", icon: "group", name: "searchChipPeople" },
                { key: SearchFilter.Chats, label: "Cuộc trò chuyện", icon: "forum", name: "searchChipChats" },
                { key: SearchFilter.Messages, label: "Tin nhắn", icon: "chat", name: "searchChipMessages" }
            ]
            delegate: AbstractButton {
                id: chip
                required property var modelData
                readonly property bool selected: strip.search.filter === modelData.key
                objectName: modelData.name
                height: 34
                width: implicitContentWidth + 24
                Accessible.name: modelData.label
                Accessible.role: Accessible.RadioButton
                Accessible.checked: selected
                onClicked: strip.search.filter = modelData.key
                background: Rectangle {
                    radius: 17
                    color: chip.selected ? AppTheme.brand : "transparent"
                    border.width: chip.visualFocus ? 2 : (chip.selected ? 0 : 1)
                    border.color: chip.visualFocus ? AppTheme.textPrimary : AppTheme.border
                }
                contentItem: Row {
                    spacing: 6
                    leftPadding: 0
                    AppIcon {
                        name: chip.modelData.icon
                        size: 16
                        anchors.verticalCenter: parent.verticalCenter
                        color: chip.selected ? AppTheme.onBrand : AppTheme.textSecondary
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: chip.modelData.label
                        textFormat: Text.PlainText
                        font.family: AppTheme.fontFamily
                        font.pixelSize: AppTheme.scaled(13)
                        font.bold: chip.selected
                        color: chip.selected ? AppTheme.onBrand : AppTheme.textPrimary
                    }
                }
            }
        }
    }
}
