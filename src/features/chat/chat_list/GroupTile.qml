import QtQuick
import QtQuick.Window
import QtQuick.Controls.Basic
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Chat

// One conversation row: the avatar, the name with its pin and mute marks, the time (or, under the
// pointer on wide windows, the more button), the preview line, the readers of the user's own last
// message and the unread badge ("5+" above 5). A tap opens the chat; a long press, the more button or
// the menu key opens its actions.
FocusScope {
    id: tile

    required property groupWithPreview group
    property bool selected: false
    signal tapped()

    readonly property bool unread: info.unread
    readonly property bool wide: Kit.isWideLayout(Window.width)
    // The pointer is over the row. Read from the row's mouse area as it stands rather than counted from
    // its enter and exit reports: a press the list takes over (a flick) ends the hover without an exit.
    readonly property bool hovered: rowMouse.containsMouse

    objectName: "groupTile"
    implicitHeight: 72
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: group.displayName

    ChatRowInfo { id: info; group: tile.group }
    readonly property ChatRowInfo rowInfo: info
    ChatRowCommands { id: commands }

    function act(key) {
        if (key === "pin")
            commands.pin(group.id)
        else if (key === "mute")
            commands.toggleMute(tile, group.id, info.muted)
        else if (key === "tag")
            tagPicker.picker().open()
    }

    function showActions() {
        const sheet = Sheets.showAdaptiveSheet(tile, sheetContent, { showDragHandle: true },
                                               function (value) { if (typeof value === "string") tile.act(value) })
        if (sheet && sheet.contentRoot) {
            const c = sheet.contentRoot
            c.name = group.displayName
            c.avatarUrl = group.displayAvatar
            c.type = group.type
            c.kindLabel = info.kindLabel
            c.pinned = group.pinned
            c.muted = info.muted
            c.muteDisabled = info.muteDisabled
            c.canTag = info.canTag
        }
        return sheet
    }

    Keys.onReturnPressed: tile.tapped()
    Keys.onEnterPressed: tile.tapped()
    Keys.onMenuPressed: tile.showActions()
    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_F10 && (event.modifiers & Qt.ShiftModifier)) {
            tile.showActions()
            event.accepted = true
        }
    }

    Rectangle {
        objectName: "rowBackground"
        anchors.fill: parent
        color: tile.selected ? AppTheme.alpha(AppTheme.brand, 0.10)
                             : tile.hovered ? AppTheme.alpha(AppTheme.textPrimary, 0.04) : "transparent"
        border.width: tile.activeFocus ? AppTheme.focusBorderWidth : 0
        border.color: AppTheme.brand
    }

    // A right-click opens the row's menu at the pointer (the more button's, on wide windows; the
    // long press's sheet on narrow ones), once the button is up: the release never picks an entry.
    MouseArea {
        id: rowMouse
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        cursorShape: Qt.PointingHandCursor
        onClicked: (mouse) => {
            if (mouse.button === Qt.RightButton) {
                if (tile.wide)
                    tile.rowMenu().popup(tile, mouse.x, mouse.y)
                else
                    tile.showActions()
            } else {
                tile.tapped()
            }
        }
        onPressAndHold: (mouse) => { if (mouse.button === Qt.LeftButton) tile.showActions() }
    }

    Rectangle {
        id: accent
        objectName: "unreadAccent"
        anchors.verticalCenter: parent.verticalCenter
        width: tile.unread ? 3 : 0
        height: 48
        radius: 1.5
        color: AppTheme.brand
        Behavior on width { NumberAnimation { duration: 150 } }
    }

    GroupTileAvatar {
        id: avatar
        x: accent.width + (tile.unread ? 9 : 12)
        anchors.verticalCenter: parent.verticalCenter
        radius: 24
        imageUrl: tile.group.displayAvatar
        displayName: tile.group.displayName
        type: tile.group.type
        online: info.peerOnline
        tapAction: () => tile.tapped()
    }

    Item {
        id: lines
        anchors.left: avatar.right
        anchors.leftMargin: 12
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        height: 44

        Row {
            id: marks
            anchors.right: trailing.left
            anchors.rightMargin: 4
            y: 0
            height: 22
            spacing: 2
            AppIcon {
                objectName: "pinMark"
                visible: tile.group.pinned
                anchors.verticalCenter: parent.verticalCenter
                name: "pin"
                size: 15
                rotation: 45
                color: AppTheme.textSecondary
            }
            AppIcon {
                objectName: "muteMark"
                visible: info.muted
                anchors.verticalCenter: parent.verticalCenter
                name: "bell-off"
                size: 15
                color: AppTheme.textSecondary
            }
        }
        EmojiText {
            objectName: "groupName"
            anchors.left: parent.left
            anchors.right: marks.left
            anchors.rightMargin: 4
            height: 22
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.NoWrap
            maximumLineCount: 1
            font.weight: tile.unread ? Font.Bold : Font.DemiBold
            plainText: tile.group.displayName
        }
        Item {
            id: trailing
            anchors.right: parent.right
            width: moreButton.visible ? moreButton.width : timeText.implicitWidth
            height: 22
            AppText {
                id: timeText
                objectName: "groupTime"
                visible: !moreButton.visible && text !== ""
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                role: AppTheme.labelSmall
                color: tile.unread ? AppTheme.textPrimary : AppTheme.textSecondary
                font.weight: tile.unread ? Font.DemiBold : Font.Normal
                text: info.timeText
            }
            Rectangle {
                id: moreButton
                objectName: "moreButton"
                visible: tile.wide && (tile.hovered || moreMouse.containsMouse || (tile.menu !== null && tile.menu.visible))
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: 24
                height: 20
                radius: 6
                color: moreMouse.containsMouse ? AppTheme.alpha(AppTheme.textPrimary, 0.08) : "transparent"
                Accessible.role: Accessible.Button
                Accessible.name: "Tuỳ chọn"
                AppIcon { anchors.centerIn: parent; name: "dots-horizontal"; size: 18; color: AppTheme.textSecondary }
                MouseArea {
                    id: moreMouse
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: tile.rowMenu().popup(moreButton, 0, moreButton.height)
                }
            }
        }

        EmojiText {
            objectName: "previewLine"
            anchors.left: parent.left
            anchors.right: seen.left
            anchors.rightMargin: 4
            anchors.bottom: parent.bottom
            height: 20
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.NoWrap
            maximumLineCount: 1
            role: AppTheme.bodySmall
            color: info.previewIsDraft ? AppTheme.danger : tile.unread ? AppTheme.textPrimary : AppTheme.textSecondary
            font.weight: tile.unread ? Font.DemiBold : Font.Normal
            plainText: info.previewText
        }
        MessageSeenAvatars {
            id: seen
            objectName: "rowSeenAvatars"
            anchors.right: badge.left
            anchors.rightMargin: badge.visible ? 6 : 0
            anchors.verticalCenter: badge.visible ? badge.verticalCenter : undefined
            anchors.bottom: badge.visible ? undefined : parent.bottom
            avatarRadius: 6.5
            readers: info.readers
            moreCount: info.moreReaders
            moreNames: info.moreReaderNames
        }
        CountBadge {
            id: badge
            objectName: "unreadBadge"
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 1
            count: info.unreadCount
            cap: 5
        }
    }

    Rectangle {
        anchors.left: parent.left
        anchors.leftMargin: 72
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: AppTheme.alpha(AppTheme.divider, 0.6)
    }

    // The row's menu and tag picker are built when first asked for, not with every row of the list.
    property Menu menu: null
    function rowMenu() {
        if (menu === null)
            menu = menuComponent.createObject(tile, { host: tile })
        return menu
    }
    // The message menu's look: the same rounded surface and rows, and the release of the click that
    // opened it picks nothing.
    Component {
        id: menuComponent
        ActionMenu {
            id: groupMenu
            required property GroupTile host
            objectName: "groupMenu"
            width: 200
            entries: {
                const host = groupMenu.host
                const out = [{ id: "pin", label: host.group.pinned ? "Bỏ ghim" : "Ghim lên đầu", icon: "pin", danger: false }]
                if (!host.rowInfo.muteDisabled)
                    out.push({ id: "mute", label: host.rowInfo.muted ? "Bật thông báo" : "Tắt thông báo", icon: "bell", danger: false })
                if (host.rowInfo.canTag)
                    out.push({ id: "tag", label: "Gắn tag", icon: "tag", danger: false })
                return out
            }
            onChosen: (id) => groupMenu.host.act(id)
        }
    }

    Loader {
        id: tagPicker
        active: false
        function picker() {
            active = true
            return item
        }
        // Its loader's parent is the row.
        sourceComponent: TagPicker {
            readonly property GroupTile host: parent ? parent.parent as GroupTile : null
            groupId: host ? host.group.id : ""
            currentTagId: host ? host.group.tagId : ""
        }
    }

    Component {
        id: sheetContent
        GroupActionsSheet {}
    }
}
