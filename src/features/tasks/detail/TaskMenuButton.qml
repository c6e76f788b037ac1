import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Tasks

// The owners' task menu ("Tuỳ chọn"): "Sửa nhiệm vụ" while the task is open, "Xoá nhiệm vụ" always. The
// menu is built at its first opening and opens under the button.
RoundIconButton {
    id: button

    property bool canEdit: false
    signal editRequested()
    signal deleteRequested()

    objectName: "taskMenuButton"
    iconName: "dots-vertical"
    tooltip: "Tuỳ chọn"
    onClicked: {
        menuLoader.active = true
        const menu = menuLoader.item as Menu
        if (menu)
            menu.popup(button, 0, button.height)
    }

    Loader {
        id: menuLoader
        active: false
        sourceComponent: Menu {
            id: menu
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
                visible: button.canEdit
                height: visible ? 40 : 0
                onTriggered: button.editRequested()
            }
            TaskMenuItem {
                objectName: "taskMenuDelete"
                text: "Xoá nhiệm vụ"
                iconName: "delete"
                tone: TaskColors.danger
                onTriggered: button.deleteRequested()
            }
        }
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
                font.pixelSize: 14
                color: entry.tone
            }
        }
        background: Rectangle {
            color: entry.highlighted || entry.activeFocus ? AppTheme.alpha(AppTheme.textPrimary, 0.08) : "transparent"
            radius: 6
        }
    }
}
