import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Tasks

// "Đính kèm" on narrow windows: pictures and videos from the library, or any file.
Menu {
    id: menu
    signal picked(bool media)

    objectName: "attachOptions"
    padding: 4
    background: Rectangle {
        implicitWidth: 300
        color: AppTheme.menuSurface
        radius: AppTheme.menuRadius
        border.color: AppTheme.border
    }
    AttachOption {
        objectName: "attachMedia"
        text: "Ảnh & Video"
        line: "Chọn từ thư viện máy"
        iconName: "image"
        onTriggered: menu.picked(true)
    }
    AttachOption {
        objectName: "attachAnyFile"
        text: "Tệp bất kỳ"
        line: "Tài liệu, âm thanh, v.v. — tối đa 100 MB"
        iconName: "file-document"
        onTriggered: menu.picked(false)
    }

    component AttachOption: MenuItem {
        id: entry
        property string iconName
        property string line
        height: 52
        Accessible.name: text
        contentItem: Item {
            AppIcon { x: 4; name: entry.iconName; size: 22; color: TaskColors.accent; anchors.verticalCenter: parent.verticalCenter }
            Column {
                x: 36
                anchors.verticalCenter: parent.verticalCenter
                AppText { font.pixelSize: AppTheme.titleSmall.size; font.weight: Font.DemiBold; text: entry.text }
                AppText { role: AppTheme.bodySmall; color: AppTheme.textSecondary; text: entry.line }
            }
        }
        background: Rectangle {
            color: entry.highlighted || entry.activeFocus ? AppTheme.alpha(AppTheme.textPrimary, 0.08) : "transparent"
            radius: 6
        }
    }
}
