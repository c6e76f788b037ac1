pragma ComponentBehavior: Bound
import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets

// The theme chooser: "Hệ thống", "Sáng", "Tối", the current one checked. On wide windows a dialog with
// a coloured header; on narrow ones a bottom sheet with a title. A choice closes with its mode.
Column {
    id: chooser

    property AdaptiveSheet sheet
    property string current
    readonly property bool wide: sheet !== null && sheet.wide

    objectName: "themeChooser"
    width: parent ? parent.width : 320

    Rectangle {
        objectName: "themeChooserHeader"
        visible: chooser.wide
        width: parent.width
        height: visible ? 132 : 0
        color: AppTheme.brandTint
        Column {
            anchors.centerIn: parent
            spacing: 6
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 48
                height: 48
                radius: 24
                color: AppTheme.brand
                AppIcon { anchors.centerIn: parent; name: "brush"; size: 24; color: AppTheme.onBrand }
            }
            AppText {
                objectName: "themeChooserTitle"
                anchors.horizontalCenter: parent.horizontalCenter
                role: AppTheme.titleMedium
                font.weight: Font.Bold
                textFormat: Text.PlainText
                text: "Giao diện"
            }
            AppText {
                anchors.horizontalCenter: parent.horizontalCenter
                role: AppTheme.bodySmall
                color: AppTheme.textSecondary
                text: "Chọn chủ đề hiển thị"
            }
        }
    }
    AppText {
        visible: !chooser.wide
        x: 20
        height: visible ? 48 : 0
        verticalAlignment: Text.AlignVCenter
        role: AppTheme.titleMedium
        font.weight: Font.Bold
        text: "Giao diện"
    }
    Repeater {
        model: [{ mode: "system", label: "Hệ thống", icon: "monitor" },
                { mode: "light", label: "Sáng", icon: "sun" },
                { mode: "dark", label: "Tối", icon: "moon" }]
        delegate: Item {
            id: option
            required property var modelData
            required property int index
            readonly property bool selected: chooser.current === modelData.mode
            objectName: "themeOption_" + modelData.mode
            width: chooser.width
            height: 52
            Rectangle {
                visible: option.index > 0 && chooser.wide
                width: parent.width
                height: 1
                color: AppTheme.divider
            }
            Rectangle {
                anchors.fill: parent
                color: AppTheme.brand
                opacity: option.selected ? 0.08 : (mouse.containsMouse ? 0.04 : 0)
            }
            AppIcon {
                id: optionIcon
                x: 20
                anchors.verticalCenter: parent.verticalCenter
                name: option.modelData.icon
                size: 22
                color: option.selected ? AppTheme.brand : AppTheme.textSecondary
            }
            AppText {
                anchors.left: optionIcon.right
                anchors.leftMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                role: AppTheme.bodyLarge
                font.weight: option.selected ? Font.DemiBold : Font.Normal
                text: option.modelData.label
            }
            AppIcon {
                objectName: "themeCheck"
                visible: option.selected
                anchors.right: parent.right
                anchors.rightMargin: 20
                anchors.verticalCenter: parent.verticalCenter
                name: "check"
                size: 20
                color: AppTheme.brand
            }
            MouseArea {
                id: mouse
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: if (chooser.sheet) chooser.sheet.closeWith(option.modelData.mode)
            }
            FocusableArea {
                anchors.fill: parent
                radius: 4
                name: option.modelData.label
                onActivated: if (chooser.sheet) chooser.sheet.closeWith(option.modelData.mode)
            }
        }
    }
    Item { width: 1; height: 8 }
}
