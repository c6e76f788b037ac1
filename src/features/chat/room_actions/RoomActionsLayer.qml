import QtQuick
import QtQuick.Window
import Kestrovane.Views
import Kestrovane.Widgets
import Kestrovane.Chat

// What the rows' reports open: the right-click and link menus, the action sheet, the user popup, the
// reaction list, the seen-by view, the edit history and the text page, with the toasts of the actions.
// The selection's keys live here too (Esc clears it, Ctrl+C copies it while messages are selected).
Item {
    id: actionsLayer

    required property ChatRoomController room
    required property RoomRowActions rowActions
    required property MessageList list
    property AppRouter router
    property bool wide: false
    readonly property RoomActions actions: actionsState

    MessageActionsState { id: actionsState; room: actionsLayer.room }
    UserActionsState { id: users; room: actionsLayer.room }
    SelectedChatWatch { id: selectedWatch }

    function toast(message, failed) {
        if (failed)
            ToastController.showAppError(message)
        else
            ToastController.showAppSuccess(message)
    }

    // The link under a scene point: the text of a bubble at that point, only on a glyph of the link.
    function linkAt(scenePos) {
        let item = actionsLayer.list as Item
        while (item) {
            const p = item.mapFromItem(null, scenePos.x, scenePos.y)
            const text = item as Text
            const edit = item as TextEdit
            if (text || edit) {
                const link = text ? text.linkAt(p.x, p.y) : edit.linkAt(p.x, p.y)
                return link !== "" && ChatText.mentionName(link) === "" ? link : ""
            }
            item = item.childAt(p.x, p.y)
        }
        return ""
    }

    // The person behind a tapped mention: the group info feature's card, found by its address.
    function openMemberCard(groupId, member) {
        const cards = Qt.createComponent("qrc:/Kestrovane/GroupInfo/MemberInfoDialog.qml")
        const dialog = cards.status === Component.Ready
            ? cards.createObject(actionsLayer, { member: member, groupId: groupId, router: actionsLayer.router }) : null
        if (dialog) {
            dialog.closed.connect(() => dialog.destroy())
            dialog.open()
        }
    }

    function openLinkMenu(url, scenePos) {
        linkMenu.url = url
        linkMenu.menu().popup(actionsLayer.list, actionsLayer.list.mapFromItem(null, scenePos.x, scenePos.y))
    }

    function openMessageMenu(message, scenePos) {
        const link = linkAt(scenePos)
        if (link !== "") {
            openLinkMenu(link, scenePos)
            return
        }
        openRowMenu(message, scenePos)
    }

    function openRowMenu(message, scenePos) {
        if (message.contentType === "system")
            return
        messageMenu.message = message
        const menu = messageMenu.menu()
        menu.entries = actionsState.items(message, RoomActions.ContextMenu)
        actionsState.contextMenuId = message.id
        menu.popup(actionsLayer.list, actionsLayer.list.mapFromItem(null, scenePos.x, scenePos.y))
    }

    function openSheet(message) {
        if (message.contentType === "system")
            return
        const sheet = Sheets.showAdaptiveSheet(actionsLayer, sheetContent,
            { showDragHandle: true, useSafeArea: true, isScrollControlled: true, dialogMaxWidth: 360 },
            function (value) {
                if (typeof value !== "string")
                    return
                if (value.startsWith("react:"))
                    actionsLayer.room.addReaction(message.id, value.substring(6))
                else
                    actionsState.run(value, message)
            })
        if (sheet && sheet.contentRoot) {
            const c = sheet.contentRoot as ActionSheetContent
            c.reactions = actionsState.quickReactions()
            c.reactionsShown = !message.recalled
            c.entries = actionsState.items(message, RoomActions.Sheet)
        }
    }

    function openReactionList(message, key) {
        const sheet = Sheets.showAdaptiveSheet(actionsLayer, reactionContent,
            { showDragHandle: !actionsLayer.wide, dialogMaxWidth: 400, dialogMaxHeight: 500, dialogScrollable: true },
            function (value) {
                if (typeof value === "string" && value.startsWith("remove:"))
                    actionsState.toggleReaction(message.id, value.substring(7))
            })
        if (sheet && sheet.contentRoot) {
            const c = sheet.contentRoot as ReactionListContent
            c.actions = actionsState
            c.message = message
            c.selectedKey = key
        }
    }

    function openSeenBy(message) {
        const sheet = Sheets.showAdaptiveSheet(actionsLayer, seenByContent, { showDragHandle: true, dialogScrollable: true }, null)
        if (sheet && sheet.contentRoot) {
            const c = sheet.contentRoot as SeenByContent
            c.createdAt = message.createdAt
            c.groupId = actionsLayer.room.groupId
        }
    }

    function openHistory(messageId) {
        const sheet = Sheets.showAdaptiveSheet(actionsLayer, historyContent,
            { dialogMaxWidth: 440, dialogMaxHeight: 480, dialogScrollable: true }, null)
        if (sheet && sheet.contentRoot) {
            const c = sheet.contentRoot as EditHistoryContent
            c.room = actionsLayer.room
            c.messageId = messageId
        }
    }

    Connections {
        target: actionsLayer.rowActions
        function onContextMenuRequested(message, scenePos) { actionsLayer.openMessageMenu(message, scenePos) }
        function onKeyMenuRequested(message, scenePos) { actionsLayer.openRowMenu(message, scenePos) }
        function onLongPressed(message, scenePos) { actionsLayer.openSheet(message) }
        function onDoubleTapped(message) { actionsLayer.openSheet(message) }
        function onAvatarTapped(message, scenePos) {
            if (!users.opensFor(message))
                return
            userPopup.message = message
            userPopup.popup().show(scenePos)
        }
        function onMentionTapped(name) { users.openMentioned(name) }
        function onEditedTapped(message) { if (message.edited && !message.recalled) actionsLayer.openHistory(message.id) }
        function onReactionChipTapped(message, key) { actionsLayer.openReactionList(message, key) }
        function onSeenByTapped(message) { actionsLayer.openSeenBy(message) }
    }

    Connections {
        target: actionsState
        function onToast(message, kind) { actionsLayer.toast(message, kind === RoomActions.Failure) }
        function onHistoryRequested(messageId) { actionsLayer.openHistory(messageId) }
        function onTextPageRequested(text) {
            const page = textPage.page()
            page.text = text
            page.open()
        }
    }

    Connections {
        target: users
        function onToast(message, error) {
            if (error)
                ToastController.showAppError(message)
            else
                ToastController.showAppInfo(message)
        }
        function onMemberInfoRequested(groupId, member) { actionsLayer.openMemberCard(groupId, member) }
        function onDirectChatReady(groupId) {
            if (actionsLayer.wide && selectedWatch.value)
                selectedWatch.value.select(groupId)
            else if (actionsLayer.router)
                actionsLayer.router.push("/chat/" + groupId)
        }
    }

    Shortcut {
        sequence: "Esc"
        enabled: actionsState.selectedCount > 0
        onActivated: actionsState.clearSelection()
    }
    Shortcut {
        sequence: "Ctrl+C"
        enabled: actionsState.selectedCount > 0
        onActivated: actionsState.copySelected()
    }

    // The menus and popups are made when first opened: most visits to a room open none of them.
    Loader {
        id: messageMenu
        property var message
        active: false
        sourceComponent: ActionMenu {
            withIcons: false
            dividerAfter: "pin"
        }
        function menu(): ActionMenu { active = true; return item as ActionMenu }
        onLoaded: {
            const menu = item as ActionMenu
            menu.closed.connect(() => actionsState.contextMenuId = "")
            menu.chosen.connect((id) => actionsState.run(id, messageMenu.message))
        }
    }

    Loader {
        id: linkMenu
        property string url
        active: false
        sourceComponent: ActionMenu {
            objectName: "linkMenu"
            withIcons: true
            entries: [
                { "id": "copy", "label": "Sao chép liên kết", "icon": "link", "danger": false },
                { "id": "visit", "label": "Truy cập liên kết", "icon": "open-in-new", "danger": false }
            ]
        }
        function menu(): ActionMenu { active = true; return item as ActionMenu }
        onLoaded: (item as ActionMenu).chosen.connect((id) => {
            if (id === "copy")
                actionsState.copyText(linkMenu.url, "Đã sao chép liên kết")
            else
                actionsState.openLink(linkMenu.url)
        })
    }

    Loader {
        id: userPopup
        property var message
        function popup(): UserActionsPopup {
            if (!item)
                setSource("UserActionsPopup.qml", { users: users })
            return item as UserActionsPopup
        }
        onLoaded: (item as UserActionsPopup).chosen.connect((id) => users.choose(id, userPopup.message))
    }

    Loader {
        id: textPage
        active: false
        sourceComponent: MessageTextPage {}
        function page(): MessageTextPage { active = true; return item as MessageTextPage }
        onLoaded: (item as MessageTextPage).copyAll.connect((text) => actionsState.copyText(text, "Đã sao chép"))
    }

    Component { id: sheetContent; ActionSheetContent {} }
    Component { id: reactionContent; ReactionListContent {} }
    Component { id: seenByContent; SeenByContent {} }
    Component { id: historyContent; EditHistoryContent {} }
}
