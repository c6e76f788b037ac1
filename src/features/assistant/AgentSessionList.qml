pragma ComponentBehavior: Bound
import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets

// The sessions: "Cuộc trò chuyện mới", the header and one tile per session (title, last message,
// unread dot; the trash shows on the active tile and under the pointer).
Rectangle {
    id: list

    required property var sessions

    signal selected(string id)
    signal deleteRequested(string id)
    signal newRequested()

    color: AppTheme.surface

    Rectangle {
        id: newButton
        objectName: "agentNewSession"
        x: 12
        y: 12
        width: list.width - 24
        height: 44
        radius: 12
        color: AppTheme.brand
        Row {
            anchors.centerIn: parent
            spacing: 8
            AppIcon { name: "plus"; size: 20; color: AppTheme.onBrand; anchors.verticalCenter: parent.verticalCenter }
            AppText {
                text: "Cuộc trò chuyện mới"
                textFormat: Text.PlainText
                color: AppTheme.onBrand
                font.weight: Font.Bold
                anchors.verticalCenter: parent.verticalCenter
            }
        }
        MouseArea { anchors.fill: parent; onClicked: list.newRequested() }
        FocusableArea { anchors.fill: parent; radius: 12; name: "Cuộc trò chuyện mới"; onActivated: list.newRequested() }
    }

    AppText {
        id: header
        x: 16
        anchors.top: newButton.bottom
        anchors.topMargin: 16
        text: "PHIÊN TRÒ CHUYỆN"
        textFormat: Text.PlainText
        role: AppTheme.labelSmall
        color: AppTheme.textSecondary
        font.weight: Font.Bold
        font.letterSpacing: 1
    }

    ListView {
        id: view
        objectName: "agentSessionList"
        anchors.top: header.bottom
        anchors.topMargin: 8
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        clip: true
        model: list.sessions
        boundsBehavior: Flickable.StopAtBounds
        delegate: Rectangle {
            id: tile
            required property string sessionId
            required property string title
            required property string preview
            required property bool unread
            required property bool active

            objectName: "agentSessionTile"
            width: view.width - 16
            x: 8
            height: 60
            radius: 10
            color: tile.active ? AppTheme.alpha(AppTheme.brand, 0.12)
                 : (tileHover.hovered ? AppTheme.surfaceContainerLow : "transparent")

            HoverHandler { id: tileHover }
            MouseArea { anchors.fill: parent; onClicked: list.selected(tile.sessionId) }
            FocusableArea { anchors.fill: parent; radius: 10; name: tile.title; onActivated: list.selected(tile.sessionId) }

            Rectangle {
                id: icon
                x: 10
                anchors.verticalCenter: parent.verticalCenter
                width: 36
                height: 36
                radius: 10
                color: tile.active ? AppTheme.brand : AppTheme.surfaceContainerHigh
                AppIcon { anchors.centerIn: parent; name: "chat"; size: 18; color: tile.active ? AppTheme.onBrand : AppTheme.textSecondary }
            }
            Column {
                anchors.left: icon.right
                anchors.leftMargin: 10
                anchors.right: trash.left
                anchors.rightMargin: 4
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                Row {
                    width: parent.width
                    spacing: 6
                    AppText {
                        objectName: "agentSessionTitle"
                        width: Math.min(implicitWidth, parent.width - (tile.unread ? 14 : 0))
                        text: tile.title
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        color: tile.active ? AppTheme.brand : AppTheme.textPrimary
                        font.weight: tile.unread ? Font.Bold : Font.DemiBold
                    }
                    Rectangle {
                        objectName: "agentUnreadDot"
                        visible: tile.unread
                        width: 8
                        height: 8
                        radius: 4
                        color: AppTheme.brand
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
                AppText {
                    objectName: "agentSessionPreview"
                    width: parent.width
                    text: tile.preview
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    role: AppTheme.bodySmall
                    color: AppTheme.textSecondary
                }
            }
            Item {
                id: trash
                anchors.right: parent.right
                anchors.rightMargin: 4
                anchors.verticalCenter: parent.verticalCenter
                width: 32
                height: 32
                visible: tile.active || tileHover.hovered || trashFocus.activeFocus
                AppIcon { anchors.centerIn: parent; name: "delete"; size: 18; color: AppTheme.textSecondary }
                MouseArea { id: trashMouse; anchors.fill: parent; hoverEnabled: true; onClicked: list.deleteRequested(tile.sessionId) }
                FocusableArea { id: trashFocus; anchors.fill: parent; radius: 16; name: "Xoá phiên"; onActivated: list.deleteRequested(tile.sessionId) }
                AppToolTip { visible: trashMouse.containsMouse; text: "Xoá phiên" }
            }
        }
    }
}
