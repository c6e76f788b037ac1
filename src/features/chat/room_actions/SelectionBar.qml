import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Chat

// The strip of a multi-selection: "Đã chọn <n> tin", "Copy" (the transcript) and "Bỏ chọn (Esc)".
// No height while nothing is selected.
Rectangle {
    id: bar

    required property RoomActions actions

    objectName: "selectionBar"
    height: actions.selectedCount > 0 ? 44 : 0
    // Gone once closed: its buttons are no Tab stops then.
    visible: height > 0
    clip: true
    // Opaque: the wallpaper's pattern does not show through.
    color: Qt.tint(AppTheme.surface, AppTheme.alpha(ChatColors.accent, AppTheme.dark ? 0.18 : 0.08))
    Behavior on height { NumberAnimation { duration: 200; easing.type: Easing.OutQuad } }

    AppIcon {
        id: check
        x: 14
        anchors.verticalCenter: parent.verticalCenter
        name: "check-circle"
        size: 18
        color: ChatColors.accent
    }
    Text {
        objectName: "selectionCount"
        anchors.left: check.right
        anchors.leftMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        text: bar.actions.selectionText
        textFormat: Text.PlainText
        font.family: AppTheme.fontFamily
        font.pixelSize: AppTheme.titleSmall.size
        font.weight: Font.DemiBold
        color: ChatColors.accent
    }
    Row {
        anchors.right: parent.right
        anchors.rightMargin: 6
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4
        AbstractButton {
            id: copy
            objectName: "selectionCopy"
            height: 32
            implicitWidth: copyRow.implicitWidth + 16
            Accessible.name: "Copy"
            Keys.onReturnPressed: copy.clicked()
            Keys.onEnterPressed: copy.clicked()
            onClicked: bar.actions.copySelected()
            background: Rectangle {
                radius: 8
                color: copy.hovered ? AppTheme.alpha(ChatColors.accent, 0.12) : "transparent"
                border.width: copy.activeFocus ? AppTheme.focusBorderWidth : 0
                border.color: AppTheme.brand
            }
            Row {
                id: copyRow
                anchors.verticalCenter: parent.verticalCenter
                spacing: 6
                leftPadding: 8
                AppIcon { name: "content-copy"; size: 16; color: ChatColors.accent; anchors.verticalCenter: parent.verticalCenter }
                Text {
                    text: "Copy"
                    textFormat: Text.PlainText
                    font.family: AppTheme.fontFamily
                    font.pixelSize: AppTheme.titleSmall.size
                    font.weight: Font.DemiBold
                    color: ChatColors.accent
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
        }
        AbstractButton {
            id: clear
            objectName: "selectionClear"
            width: 32
            height: 32
            Accessible.name: "Bỏ chọn (Esc)"
            Keys.onReturnPressed: clear.clicked()
            Keys.onEnterPressed: clear.clicked()
            AppToolTip {
                visible: clear.hovered
                text: "Bỏ chọn (Esc)"
            }
            onClicked: bar.actions.clearSelection()
            background: Rectangle {
                radius: 16
                color: clear.hovered ? AppTheme.alpha(ChatColors.accent, 0.12) : "transparent"
                border.width: clear.activeFocus ? AppTheme.focusBorderWidth : 0
                border.color: AppTheme.brand
            }
            AppIcon { anchors.centerIn: parent; name: "close"; size: 18; color: ChatColors.accent }
        }
    }
}
