pragma ComponentBehavior: Bound
import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets

// Where a new avatar comes from: "Chọn từ thư viện" and "Xoá ảnh đại diện" (with an avatar). Wide
// windows: a dialog with a coloured header and "Huỷ"; narrow windows: a sheet. A desktop has no camera
// to take a picture with, so none is offered. Closes with "gallery" or "remove".
Column {
    id: choice

    property AdaptiveSheet sheet
    property bool hasAvatar: false
    readonly property bool wide: sheet !== null && sheet.wide
    readonly property var options: {
        const list = []
        list.push({ value: "gallery", label: "Chọn từ thư viện", icon: "image", danger: false })
        if (hasAvatar)
            list.push({ value: "remove", label: "Xoá ảnh đại diện", icon: "delete", danger: true })
        return list
    }

    objectName: "avatarChoice"
    width: parent ? parent.width : 340

    Rectangle {
        visible: choice.wide
        width: parent.width
        height: visible ? 132 : 0
        // The pale tint under dark text in the light theme; in the dark theme a brand wash under light text.
        color: AppTheme.dark ? AppTheme.alpha(AppTheme.brand, 0.15) : AppTokens.brandTint
        Column {
            anchors.centerIn: parent
            spacing: 6
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 48
                height: 48
                radius: 24
                color: AppTheme.brand
                AppIcon { anchors.centerIn: parent; name: "camera"; size: 24; color: AppTheme.onBrand }
            }
            AppText {
                anchors.horizontalCenter: parent.horizontalCenter
                role: AppTheme.titleMedium
                font.weight: Font.Bold
                text: "Thay ảnh đại diện"
            }
            AppText {
                anchors.horizontalCenter: parent.horizontalCenter
                role: AppTheme.bodySmall
                color: AppTheme.textSecondary
                text: "Chọn nguồn ảnh bên dưới"
            }
        }
    }
    Repeater {
        model: choice.options
        delegate: Item {
            id: option
            required property var modelData
            required property int index
            objectName: "avatarOption_" + modelData.value
            width: choice.width
            height: 52
            Rectangle {
                visible: option.index > 0 && choice.wide
                width: parent.width
                height: 1
                color: AppTheme.divider
            }
            Rectangle {
                anchors.fill: parent
                color: AppTheme.textPrimary
                opacity: mouse.containsMouse ? 0.04 : 0
            }
            AppIcon {
                id: optionIcon
                x: 20
                anchors.verticalCenter: parent.verticalCenter
                name: option.modelData.icon
                size: 22
                color: option.modelData.danger ? AppTheme.danger : AppTheme.textSecondary
            }
            AppText {
                anchors.left: optionIcon.right
                anchors.leftMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                role: AppTheme.bodyLarge
                color: option.modelData.danger ? AppTheme.danger : AppTheme.textPrimary
                text: option.modelData.label
            }
            AppIcon {
                visible: choice.wide && !option.modelData.danger
                anchors.right: parent.right
                anchors.rightMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                name: "chevron-right"
                size: 20
                color: AppTheme.textFaint
            }
            MouseArea {
                id: mouse
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: if (choice.sheet) choice.sheet.closeWith(option.modelData.value)
            }
            FocusableArea {
                anchors.fill: parent
                radius: 4
                name: option.modelData.label
                onActivated: if (choice.sheet) choice.sheet.closeWith(option.modelData.value)
            }
        }
    }
    Item {
        visible: choice.wide
        width: parent.width
        height: visible ? 48 : 8
        AppText {
            id: cancelText
            anchors.centerIn: parent
            color: AppTheme.textSecondary
            font.weight: Font.DemiBold
            text: "Huỷ"
        }
        MouseArea {
            anchors.fill: cancelText
            anchors.margins: -10
            cursorShape: Qt.PointingHandCursor
            onClicked: if (choice.sheet) choice.sheet.close()
        }
    }
}
