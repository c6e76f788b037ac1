import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Tasks

// The owners' task menu: "Sửa nhiệm vụ" while the task is open, "Xoá nhiệm vụ" (red) always.
Menu {
    id: menu

    property bool canEdit: false
    signal editRequested()
    signal deleteRequested()

    objectName: "taskMenu"
    padding: 4
    background: Rectangle {
        implicitWidth: 200
        color: AppTheme.menuSurface
        radius: AppTheme.menuRadius
        border.color: AppTheme.border
    }
    TaskMenuItem {
        objectName: "taskMenuEdit"
        text: "Sửa nhiệm vụ"
        iconName: "pencil"
        visible: menu.canEdit
        height: visible ? 40 : 0
        onTriggered: menu.editRequested()
    }
    TaskMenuItem {
        objectName: "taskMenuDelete"
        text: "Xoá nhiệm vụ"
        iconName: "delete"
        tone: TaskColors.danger
        onTriggered: menu.deleteRequested()
    }

    component TaskMenuItem: MenuItem {
        id: entry
        property string iconName
        property color tone: AppTheme.textPrimary
        height: 40
        Accessible.name: text
        contentItem: Row {
            spacing: 10
            leftPadding: 4
            AppIcon { name: entry.iconName; size: 18; color: entry.tone; anchors.verticalCenter: parent.verticalCenter }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: entry.text
                textFormat: Text.PlainText
                font.family: AppTheme.fontFamily
                font.pixelSize: AppTheme.bodyMedium.size
                color: entry.tone
            }
        }
        background: Rectangle {
            color: entry.highlighted || entry.activeFocus ? AppTheme.alpha(AppTheme.textPrimary, 0.08) : "transparent"
            radius: 6
        }
    }
}
