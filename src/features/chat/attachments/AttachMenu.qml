import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Theme
import Kestrovane.Widgets

// The attach button's menu: "Tệp" picks files, "Cả thư mục (tự nén .zip)" a folder.
Menu {
    id: menu

    signal fileChosen()
    signal folderChosen()

    objectName: "attachMenu"
    padding: 6
    background: Rectangle {
        implicitWidth: 240
        radius: 14
        color: AppTheme.menuSurface
        PopupShadow { z: -1; anchors.fill: parent; radius: 14; visible: !AppTheme.dark }
    }

    component AttachRow: MenuItem {
        id: row
        property string iconName
        implicitHeight: 44
        contentItem: Row {
            spacing: 12
            leftPadding: 6
            AppIcon { name: row.iconName; size: 20; color: AppTheme.brand; anchors.verticalCenter: parent.verticalCenter }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: row.text
                textFormat: Text.PlainText
                font.family: AppTheme.fontFamily
                font.pixelSize: AppTheme.bodyMedium.size
                color: AppTheme.textPrimary
            }
        }
        background: Rectangle {
            radius: 8
            color: row.highlighted || row.activeFocus ? AppTheme.alpha(AppTheme.textPrimary, 0.06) : AppTheme.menuSurface
        }
    }

    AttachRow { objectName: "attachFile"; text: "Tệp"; iconName: "paperclip"; onTriggered: menu.fileChosen() }
    AttachRow { objectName: "attachFolder"; text: "Cả thư mục (tự nén .zip)"; iconName: "folder"; onTriggered: menu.folderChosen() }
}
