pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Chat

// The eighteen status stickers as coloured chips under the title "Nhãn dán trạng thái".
Rectangle {
    id: panel

    property var stickers: []
    property bool sheet: false

    signal picked(string key)

    objectName: "stickerPickerPanel"
    color: AppTheme.surface
    radius: 20

    Rectangle {
        id: handle
        visible: panel.sheet
        y: visible ? 8 : 0
        anchors.horizontalCenter: parent.horizontalCenter
        width: 36
        height: visible ? 4 : 0
        radius: 2
        color: AppTheme.alpha(AppTheme.textPrimary, 0.2)
    }
    Row {
        id: header
        anchors.top: handle.bottom
        anchors.topMargin: 12
        x: 16
        spacing: 10
        Rectangle {
            width: 26
            height: 26
            radius: 8
            color: AppTheme.alpha(AppTheme.brand, 0.12)
            EmojiGlyph { anchors.centerIn: parent; emoji: "💬"; size: 15 }
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: "Nhãn dán trạng thái"
            textFormat: Text.PlainText
            font.family: AppTheme.fontFamily
            font.pixelSize: AppTheme.scaled(15)
            font.weight: Font.Bold
            color: AppTheme.textPrimary
        }
    }
    Rectangle { id: line; anchors.top: header.bottom; anchors.topMargin: 12; width: parent.width; height: 1; color: AppTheme.divider }

    Flickable {
        anchors.top: line.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        clip: true
        contentHeight: chips.implicitHeight + 24
        ScrollBar.vertical: AppScrollBar {}
        Flow {
            id: chips
            x: 12
            y: 12
            width: parent.width - 24
            spacing: 8
            Repeater {
                model: panel.stickers
                delegate: MouseArea {
                    id: chip
                    required property var modelData
                    objectName: "stickerChip_" + modelData.key
                    width: chipRow.implicitWidth + 24
                    height: 36
                    cursorShape: Qt.PointingHandCursor
                    onClicked: panel.picked(modelData.key)
                    Rectangle {
                        anchors.fill: parent
                        radius: height / 2
                        color: chip.pressed ? AppTheme.alpha(chip.modelData.color, 0.14) : ChatColors.stickerBackground(chip.modelData.color)
                        border.width: 1
                        border.color: ChatColors.stickerBorder(chip.modelData.color)
                    }
                    FocusableArea {
                        anchors.fill: parent
                        radius: height / 2
                        name: chip.modelData.label
                        onActivated: panel.picked(chip.modelData.key)
                    }
                    Row {
                        id: chipRow
                        anchors.centerIn: parent
                        spacing: 8
                        EmojiGlyph { anchors.verticalCenter: parent.verticalCenter; emoji: chip.modelData.emoji; size: 17 }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: chip.modelData.label
                            textFormat: Text.PlainText
                            font.family: AppTheme.fontFamily
                            font.pixelSize: AppTheme.titleSmall.size
                            font.weight: Font.DemiBold
                            color: AppTheme.dark ? chip.modelData.labelOnDark : chip.modelData.labelOnLight
                        }
                    }
                }
            }
        }
    }
}
