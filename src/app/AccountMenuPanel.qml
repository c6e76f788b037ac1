import QtQuick
import Kestrovane.App
import Kestrovane.Theme
import Kestrovane.Widgets

// The account menu's content: a header with the name and e-mail, "Hồ sơ", "Cài đặt" and "Đăng xuất".
// Built when the menu first opens (AccountMenuButton), not with the top bar.
Column {
    id: panel

    required property AccountMenuButton account

    Item {
        width: parent.width
        height: Math.max(48, header.implicitHeight + 28)
        Row {
            id: header
            x: 16
            y: 16
            spacing: 12
            UserAvatar {
                radius: 20
                imageUrl: panel.account.avatarUrl
                displayName: panel.account.displayName
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                width: 240 - 32 - 40 - 12
                AppText {
                    objectName: "menuDisplayName"
                    width: parent.width
                    font.pixelSize: AppTheme.scaled(15)
                    font.weight: Font.Bold
                    elide: Text.ElideRight
                    text: panel.account.displayName
                }
                Item { width: 1; height: 2; visible: panel.account.email !== "" }
                AppText {
                    objectName: "menuEmail"
                    visible: panel.account.email !== ""
                    width: parent.width
                    font.pixelSize: AppTheme.scaled(12)
                    color: AppTheme.onSurfaceVariant
                    elide: Text.ElideRight
                    text: panel.account.email
                }
            }
        }
    }
    Rectangle { width: parent.width; height: 1; color: AppTheme.alpha(AppTheme.outlineVariant, 0.5) }
    MenuRow {
        width: parent.width
        value: "profile"; icon: "account-outline"; label: "Hồ sơ"
        onChosen: (value) => panel.account.choose(value)
    }
    MenuRow {
        width: parent.width
        value: "settings"; icon: "cog-outline"; label: "Cài đặt"
        onChosen: (value) => panel.account.choose(value)
    }
    Rectangle { width: parent.width; height: 1; color: AppTheme.alpha(AppTheme.outlineVariant, 0.5) }
    MenuRow {
        width: parent.width
        value: "logout"; icon: "logout"; label: "Đăng xuất"
        tint: AppTheme.error
        onChosen: (value) => panel.account.choose(value)
    }

    // One entry of the menu: icon and label in its tint; a click chooses its value.
    component MenuRow: Item {
        id: menuRow
        property string value
        property string icon
        property string label
        property color tint: AppTheme.textPrimary
        signal chosen(string value)

        objectName: "menu_" + value
        height: 44
        Rectangle {
            anchors.fill: parent
            color: rowMouse.containsMouse ? AppTheme.alpha(AppTheme.textPrimary, 0.05) : "transparent"
        }
        Row {
            x: 16
            anchors.verticalCenter: parent.verticalCenter
            spacing: 12
            FrameIcon { name: menuRow.icon; size: 20; color: menuRow.tint; anchors.verticalCenter: parent.verticalCenter }
            AppText {
                anchors.verticalCenter: parent.verticalCenter
                font.pixelSize: AppTheme.scaled(14)
                font.weight: Font.Medium
                color: menuRow.tint
                text: menuRow.label
            }
        }
        MouseArea {
            id: rowMouse
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: menuRow.chosen(menuRow.value)
        }
        FocusableArea {
            anchors.fill: parent
            radius: 6
            name: menuRow.label
            onActivated: menuRow.chosen(menuRow.value)
        }
    }
}
