import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Theme
import Kestrovane.Widgets

// One item of the "Thêm" menu: an icon, a title and a small line under it.
MenuItem {
    id: item
    property string iconName
    property string subtitle
    implicitWidth: 300
    implicitHeight: 56
    Accessible.name: text
    contentItem: Item {
        AppIcon { y: (parent.height - height) / 2; name: item.iconName; size: 20; color: AppTheme.textSecondary }
        Column {
            x: 32
            width: parent.width - 32
            anchors.verticalCenter: parent.verticalCenter
            AppText { width: parent.width; elide: Text.ElideRight; font.weight: Font.DemiBold; text: item.text }
            AppText { width: parent.width; elide: Text.ElideRight; role: AppTheme.bodySmall; color: AppTheme.textSecondary; text: item.subtitle }
        }
    }
    background: Rectangle {
        color: item.highlighted ? AppTheme.alpha(AppTheme.textPrimary, 0.06) : "transparent"
        FocusRing { anchors.fill: parent; radius: 6; shown: item.visualFocus }
    }
}
