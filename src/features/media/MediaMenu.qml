import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Widgets
import Kestrovane.Media
import Kestrovane.Theme

// The dark menu of the shown item (right-click), or its options menu with sharing only.
Menu {
    id: menu

    property bool isVideo: false
    property bool shareOnly: false
    signal forward()
    signal download()
    signal copy()
    signal share()

    background: Rectangle { implicitWidth: 200; color: MediaColors.menu; radius: 12 }

    component Entry: MenuItem {
        id: entry
        property string iconName
        implicitHeight: visible ? 48 : 0
        contentItem: Row {
            spacing: 12
            leftPadding: 4
            AppIcon { name: entry.iconName; size: 18; color: MediaColors.ink; opacity: 0.7; anchors.verticalCenter: parent.verticalCenter }
            Text { textFormat: Text.PlainText; text: entry.text; color: MediaColors.ink; font.pixelSize: AppTheme.bodyMedium.size; anchors.verticalCenter: parent.verticalCenter }
        }
        background: Rectangle { color: MediaColors.ink; opacity: entry.highlighted ? 0.08 : 0 }
    }

    Entry { objectName: "menuForward"; visible: !menu.shareOnly; text: "Chuyển tiếp"; iconName: "arrow-right"; onTriggered: menu.forward() }
    Entry { objectName: "menuDownload"; visible: !menu.shareOnly; text: "Tải xuống"; iconName: "tray-arrow-down"; onTriggered: menu.download() }
    Entry { objectName: "menuCopy"; visible: !menu.shareOnly && !menu.isVideo; text: "Sao chép"; iconName: "content-copy"; onTriggered: menu.copy() }
    Entry { objectName: "menuShare"; text: "Chia sẻ"; iconName: "tray-arrow-up"; onTriggered: menu.share() }
}
