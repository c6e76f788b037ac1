pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Theme
import Kestrovane.Widgets

// Seven tabs of emoji and the grid of the chosen one; a tap reports the emoji and the panel stays.
Rectangle {
    id: panel

    property var categories: []
    property int tab: 0

    signal picked(string emoji)

    objectName: "emojiPickerPanel"
    color: AppTheme.dark ? AppTokens.chatBackground : AppTheme.surface

    Row {
        id: tabs
        width: parent.width
        height: 44
        Repeater {
            model: panel.categories
            delegate: MouseArea {
                id: tabCell
                required property var modelData
                required property int index
                width: tabs.width / Math.max(1, panel.categories.length)
                height: tabs.height
                cursorShape: Qt.PointingHandCursor
                onClicked: panel.tab = index
                EmojiGlyph { anchors.centerIn: parent; emoji: tabCell.modelData.tab; size: 20 }
                FocusableArea {
                    anchors.fill: parent
                    radius: 8
                    name: tabCell.modelData.title
                    onActivated: panel.tab = tabCell.index
                }
                Rectangle {
                    anchors.bottom: parent.bottom
                    width: parent.width
                    height: 2
                    color: tabCell.index === panel.tab ? AppTheme.brand : "transparent"
                }
            }
        }
    }
    Rectangle { id: line; anchors.top: tabs.bottom; width: parent.width; height: 1; color: AppTheme.divider }

    GridView {
        id: grid
        objectName: "emojiGrid"
        anchors.top: line.bottom
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 8
        clip: true
        readonly property int columns: Math.max(1, Math.ceil(width / 46))
        cellWidth: width / columns
        cellHeight: cellWidth
        model: panel.categories.length > 0 ? panel.categories[panel.tab].items : []
        ScrollBar.vertical: AppScrollBar {}
        delegate: MouseArea {
            id: cell
            required property string modelData
            width: grid.cellWidth - 2
            height: grid.cellHeight - 2
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: panel.picked(modelData)
            Rectangle {
                anchors.fill: parent
                radius: 8
                color: cell.pressed ? AppTheme.alpha(AppTheme.textPrimary, 0.12)
                     : cell.containsMouse ? AppTheme.alpha(AppTheme.textPrimary, 0.06) : "transparent"
            }
            EmojiGlyph { anchors.centerIn: parent; emoji: cell.modelData; size: 24 }
            FocusableArea {
                anchors.fill: parent
                radius: 8
                name: cell.modelData
                onActivated: panel.picked(cell.modelData)
            }
        }
    }
}
