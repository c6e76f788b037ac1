pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Window
import QtQuick.Controls.Basic
import Kestrovane.Views
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Inbox
import Kestrovane.Chat

// "/chat" ("Đoạn chat"): the user's conversations, pinned first, under the search row and the filter
// chips. From two characters the search also finds colleagues, whose direct chat opens or is made. On
// wide windows it is the list side of the chat split (a tap selects); on narrow ones a page with its
// own bar (a tap pushes the chat).
Rectangle {
    id: page

    property AppRouter router
    property var routeArgs: ({})
    property var routeExtra

    readonly property bool wide: Kit.isWideLayout(Window.width)

    objectName: "chatListPage"
    color: AppTheme.pageBackground

    ChatListState {
        id: chats
        wide: page.wide
        query: search.text
        onNavigateRequested: (path) => page.push(path)
    }

    function push(path) {
        if (router)
            router.push(path)
    }

    // A tap outside a control takes the focus from the search field.
    MouseArea {
        anchors.fill: parent
        onPressed: (mouse) => { page.forceActiveFocus(); mouse.accepted = false }
    }

    Item {
        id: appBar
        objectName: "chatListAppBar"
        visible: !page.wide
        width: parent.width
        height: visible ? 56 : 0
        AppText {
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            role: AppTheme.headlineSmall
            font.weight: Font.Bold
            text: "Đoạn chat"
        }
        SystemNotifBell {
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            router: page.router
        }
    }

    ChatListSearchBar {
        id: search
        anchors.top: appBar.bottom
        width: parent.width
        isAdmin: chats.isAdmin
        onCreateTopic: page.push("/create-group?type=topic")
        onCreateGroup: page.push("/create-group")
    }

    Item {
        id: body
        anchors.top: search.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom

        SkeletonList {
            objectName: "chatListLoading"
            visible: chats.shown === ChatListShown.Loading
            anchors.fill: parent
        }
        ErrorView {
            objectName: "chatListError"
            visible: chats.shown === ChatListShown.Failed
            anchors.fill: parent
            message: "Không tải được danh sách nhóm"
            onRetry: chats.retry()
        }
        // Built only while there is no chat; by URL: a component of this file could not be loaded.
        Loader {
            id: noChats
            active: chats.shown === ChatListShown.NoChats
            anchors.fill: parent
            source: "ChatListNoChats.qml"
        }
        Connections {
            target: noChats.item as ChatListNoChats
            function onCreateGroup() {
                page.push("/create-group")
            }
        }

        ChatRowsView {
            visible: chats.shown === ChatListShown.List || chats.shown === ChatListShown.FilterEmpty
                     || chats.shown === ChatListShown.NoMatch
            anchors.fill: parent
            listState: chats
            emptyHeight: Math.max(280, body.height - 60)
            onOpenChat: (groupId) => chats.openChat(groupId)
            onOpenDirectChat: (userId) => chats.openDirectChat(userId)
        }
    }
}
