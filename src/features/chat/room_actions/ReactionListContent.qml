pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Chat

// "Cảm xúc": who reacted with what, by tab, the own row removable ("Chạm để gỡ cảm xúc"). Closes its
// sheet with "remove:<key>" for the own row.
Column {
    id: content

    property AdaptiveSheet sheet
    property RoomActions actions
    property var message
    property string selectedKey: ""
    readonly property var tabs: actions && message ? actions.reactionTabs(message) : []
    readonly property var rows: actions && message ? actions.reactionRows(message, selectedKey) : []

    objectName: "reactionList"
    width: parent ? parent.width : 400

    Rectangle {
        width: content.width
        height: 56
        color: ChatColors.accent
        Row {
            x: 16
            spacing: 10
            anchors.verticalCenter: parent.verticalCenter
            Rectangle {
                width: 32
                height: 32
                radius: 16
                color: AppTheme.alpha(AppTheme.onBrand, 0.2)
                AppIcon { anchors.centerIn: parent; name: "emoticon-outline"; size: 18; color: AppTheme.onBrand }
            }
            Text {
                text: "Cảm xúc"
                textFormat: Text.PlainText
                anchors.verticalCenter: parent.verticalCenter
                font.family: AppTheme.fontFamily
                font.pixelSize: AppTheme.scaled(16)
                font.bold: true
                color: AppTheme.onBrand
            }
        }
        AbstractButton {
            id: close
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            width: 36
            height: 36
            Accessible.name: "Đóng"
            AppToolTip {
                visible: close.hovered
                text: "Đóng"
            }
            onClicked: if (content.sheet) content.sheet.close()
            background: Rectangle { radius: 18; color: close.hovered || close.activeFocus ? AppTheme.alpha(AppTheme.onBrand, 0.2) : "transparent" }
            AppIcon { anchors.centerIn: parent; name: "close"; size: 20; color: AppTheme.onBrand }
        }
    }

    Flickable {
        width: content.width
        height: 52
        contentWidth: tabRow.implicitWidth + 24
        flickableDirection: Flickable.HorizontalFlick
        clip: true
        Row {
            id: tabRow
            x: 12
            spacing: 8
            anchors.verticalCenter: parent.verticalCenter
            Repeater {
                model: content.tabs
                delegate: AbstractButton {
                    id: tab
                    required property var modelData
                    readonly property bool selected: content.selectedKey === modelData.key
                    objectName: "reactionTab_" + (modelData.key === "" ? "all" : modelData.key)
                    height: 32
                    implicitWidth: tabInner.implicitWidth + 20
                    Accessible.name: modelData.label + " " + modelData.count
                    onClicked: content.selectedKey = modelData.key
                    background: Rectangle {
                        radius: 16
                        color: tab.selected ? AppTheme.alpha(ChatColors.accent, 0.12) : "transparent"
                        border.width: tab.selected ? 1.5 : (tab.activeFocus ? AppTheme.focusBorderWidth : 1)
                        border.color: tab.selected || tab.activeFocus ? ChatColors.accent : AppTheme.border
                        Behavior on color { ColorAnimation { duration: 150 } }
                    }
                    Row {
                        id: tabInner
                        anchors.verticalCenter: parent.verticalCenter
                        leftPadding: 10
                        spacing: 6
                        EmojiGlyph {
                            visible: tab.modelData.glyph
                            emoji: tab.modelData.label
                            size: 16
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        Text {
                            visible: !tab.modelData.glyph
                            text: tab.modelData.label
                            textFormat: Text.PlainText
                            font.family: AppTheme.fontFamily
                            font.pixelSize: AppTheme.scaled(13)
                            font.bold: tab.selected
                            color: tab.selected ? ChatColors.accent : AppTheme.textPrimary
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        Rectangle {
                            width: Math.max(18, countText.implicitWidth + 8)
                            height: 18
                            radius: 9
                            color: tab.selected ? ChatColors.accent : AppTheme.alpha(AppTheme.textPrimary, 0.08)
                            anchors.verticalCenter: parent.verticalCenter
                            Text {
                                id: countText
                                objectName: "reactionTabCount"
                                anchors.centerIn: parent
                                text: tab.modelData.count
                                textFormat: Text.PlainText
                                font.family: AppTheme.fontFamily
                                font.pixelSize: AppTheme.scaled(11)
                                font.weight: Font.DemiBold
                                color: tab.selected ? AppTheme.onBrand : AppTheme.textSecondary
                            }
                        }
                    }
                }
            }
        }
        Rectangle { y: 51; width: content.width; height: 1; color: AppTheme.divider }
    }

    Repeater {
        model: content.rows
        delegate: AbstractButton {
            id: row
            required property var modelData
            objectName: "reactionRow_" + modelData.userId
            width: content.width
            height: modelData.own ? 64 : 56
            hoverEnabled: true
            enabled: modelData.own
            Accessible.name: modelData.name + (modelData.own ? " — Chạm để gỡ cảm xúc" : "")
            onClicked: if (content.sheet) content.sheet.closeWith("remove:" + modelData.key)
            HoverHandler { cursorShape: row.modelData.own ? Qt.PointingHandCursor : Qt.ArrowCursor }
            background: Rectangle {
                color: row.modelData.own && (row.hovered || row.activeFocus) ? AppTokens.dangerTint
                     : row.modelData.own ? AppTheme.alpha(ChatColors.accent, 0.08) : "transparent"
                Behavior on color { ColorAnimation { duration: 150 } }
            }
            Item {
                anchors.fill: parent
                UserAvatar {
                    id: avatar
                    x: 16
                    anchors.verticalCenter: parent.verticalCenter
                    radius: 18
                    imageUrl: row.modelData.avatarUrl
                    displayName: row.modelData.name
                }
                Column {
                    anchors.left: avatar.right
                    anchors.leftMargin: 12
                    anchors.right: glyphBox.left
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    Row {
                        spacing: 6
                        Text {
                            text: row.modelData.name
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            font.family: AppTheme.fontFamily
                            font.pixelSize: AppTheme.bodyLarge.size
                            color: AppTheme.textPrimary
                        }
                        Rectangle {
                            visible: row.modelData.own
                            width: youText.implicitWidth + 12
                            height: 18
                            radius: 9
                            color: ChatColors.accent
                            anchors.verticalCenter: parent.verticalCenter
                            Text { textFormat: Text.PlainText; id: youText; anchors.centerIn: parent; text: "Bạn"; font.pixelSize: AppTheme.labelSmall.size; font.bold: true; color: AppTheme.onBrand }
                        }
                    }
                    Text {
                        visible: row.modelData.own
                        text: "Chạm để gỡ cảm xúc"
                        textFormat: Text.PlainText
                        font.family: AppTheme.fontFamily
                        font.pixelSize: AppTheme.bodySmall.size
                        color: AppTheme.alpha(ChatColors.danger, row.hovered ? 1 : 0.5)
                    }
                }
                Row {
                    id: glyphBox
                    anchors.right: parent.right
                    anchors.rightMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 6
                    EmojiGlyph { emoji: row.modelData.glyph; size: 20 }
                    Rectangle {
                        visible: row.modelData.own && row.hovered
                        width: 16
                        height: 16
                        radius: 8
                        color: ChatColors.danger
                        anchors.verticalCenter: parent.verticalCenter
                        AppIcon { anchors.centerIn: parent; name: "minus"; size: 12; color: AppTheme.onError }
                    }
                }
            }
        }
    }
}
