pragma ComponentBehavior: Bound
import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Leave

// "Loại đơn": the twelve leave types in four groups; a tap answers the type's code. Content of an
// adaptive sheet; whoever opens it calls start(currentCode).
LeavePickerShell {
    id: root

    function start(current) { types.start(current) }

    objectName: "leaveTypePicker"
    icon: "clipboard-list"
    title: "Loại đơn"
    subtitle: "Chọn hình thức xin phép"

    LeaveTypeSheetState { id: types }

    Item { width: root.width; height: 8 }
    Repeater {
        model: types.groups
        delegate: Column {
            id: group
            required property var modelData
            width: root.width
            AppText {
                x: 20
                topPadding: 8
                bottomPadding: 4
                text: group.modelData.title
                role: AppTheme.labelSmall
                font.weight: Font.ExtraBold
                font.letterSpacing: 0.8
                color: AppTheme.textSecondary
            }
            Repeater {
                model: group.modelData.rows
                delegate: LeavePickerTile {
                    id: tile
                    required property var modelData
                    objectName: "leaveTypeTile"
                    width: root.width
                    title: modelData.label
                    selected: modelData.selected
                    Rectangle {
                        width: 36
                        height: 36
                        radius: 10
                        color: tile.selected ? AppTheme.brand : AppTheme.alpha(AppTheme.brand, 0.12)
                        AppIcon { anchors.centerIn: parent; name: tile.modelData.icon; size: 20; color: tile.selected ? "white" : AppTheme.brand }
                    }
                    onTapped: {
                        if (root.sheet)
                            root.sheet.closeWith(tile.modelData.code)
                    }
                }
            }
        }
    }
    Item { width: root.width; height: 12 }
}
