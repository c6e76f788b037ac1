pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kestrovane.Theme
import Kestrovane.Widgets

// A permission's role as a green chip; pressed, a menu of the three roles with the current one marked
// ("Đổi vai trò").
AbstractButton {
    id: chip

    property string role: "reader"
    property string roleLabel: "Xem"
    signal picked(string role)

    objectName: "permRole"
    focusPolicy: Qt.StrongFocus
    implicitHeight: 30
    implicitWidth: implicitContentWidth + 20
    Accessible.name: "Đổi vai trò"
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    onClicked: roleMenu.popup(chip, 0, chip.height)

    AppToolTip { text: "Đổi vai trò"; visible: chip.hovered }

    contentItem: RowLayout {
        spacing: 2
        AppText { color: AppTheme.brand; font.weight: Font.Bold; text: chip.roleLabel }
        AppIcon { name: "chevron-down"; size: 16; color: AppTheme.brand }
    }
    background: Rectangle {
        radius: 15
        color: AppTokens.brandTint
        border.width: chip.visualFocus ? 2 : 0
        border.color: AppTheme.brand
    }

    Menu {
        id: roleMenu
        padding: 4
        background: Rectangle {
            implicitWidth: 180
            color: AppTheme.menuSurface
            radius: AppTheme.menuRadius
            border.color: AppTheme.border
        }
        Repeater {
            model: [{ role: "reader", label: "Xem" }, { role: "commenter", label: "Bình luận" }, { role: "writer", label: "Chỉnh sửa" }]
            MenuItem {
                id: entry
                required property var modelData
                objectName: "roleEntry_" + modelData.role
                height: 40
                Accessible.name: modelData.label
                onTriggered: chip.picked(entry.modelData.role)
                contentItem: RowLayout {
                    AppText { Layout.fillWidth: true; text: entry.modelData.label }
                    AppIcon { visible: entry.modelData.role === chip.role; name: "check"; size: 16; color: AppTheme.brand }
                }
                background: Rectangle {
                    color: entry.highlighted || entry.activeFocus ? AppTheme.alpha(AppTheme.textPrimary, 0.08) : "transparent"
                    radius: 6
                }
            }
        }
    }
}
