pragma ComponentBehavior: Bound
import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets

// The quick due chips ({label, selected}); a tap asks for the chip's index.
Flow {
    id: chips

    property var chipList: []
    signal chipTapped(int index)

    spacing: 8

    Repeater {
        model: chips.chipList
        delegate: Rectangle {
            id: chip
            required property var modelData
            required property int index
            objectName: "dueChip"
            readonly property bool selected: modelData.selected
            width: chipText.implicitWidth + 24
            height: 32
            radius: 16
            color: selected ? AppTokens.brandTint : "transparent"
            border.color: selected ? AppTheme.brand : AppTheme.border
            AppText {
                id: chipText
                anchors.centerIn: parent
                role: AppTheme.labelLarge
                font.pixelSize: AppTheme.scaled(13)
                color: chip.selected ? AppTheme.brand : AppTheme.textPrimary
                text: chip.modelData.label
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: chips.chipTapped(chip.index)
            }
            FocusableArea {
                anchors.fill: parent
                name: chip.modelData.label
                radius: 16
                onActivated: chips.chipTapped(chip.index)
            }
        }
    }
}
