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
        ChatListNoChats {
            visible: chats.shown === ChatListShown.NoChats
            anchors.fill: parent
            onCreateGroup: page.push("/create-group")
        }

        ListView {
            id: list
            objectName: "chatList"
            readonly property bool showsFilter: chats.shown === ChatListShown.List
                                                || chats.shown === ChatListShown.FilterEmpty
                                                || chats.shown === ChatListShown.NoMatch
            visible: showsFilter
            anchors.fill: parent
            clip: true
            model: chats.shown === ChatListShown.List ? chats.rows : null
            topMargin: top.height
            bottomMargin: 8
            boundsBehavior: Flickable.DragOverBounds
            ScrollBar.vertical: AppScrollBar {}
            onDragEnded: if (contentY < originY - topMargin - 64) chats.refresh()

            // What scrolls above the rows: the chips, the members and the section labels.
            Column {
                id: top
                y: -list.topMargin
                width: list.width

                ChatFilterBar {
                    width: parent.width
                    selected: chats.filter
                    onChosen: (filter) => chats.filter = filter
                }
                SectionLabel {
                    visible: chats.members.count > 0
                    width: parent.width
                    padding: 16
                    text: "THÀNH VIÊN"
                }
                Repeater {
                    model: chats.members
                    delegate: ChatMemberRow {
                        required property profile profile
                        width: top.width
                        displayName: profile.displayName
                        avatarUrl: profile.avatarUrl
                        opening: chats.pendingUserId === profile.id
                        onTapped: chats.openDirectChat(profile.id)
                    }
                }
                Rectangle {
                    visible: chats.members.count > 0 && chats.rows.count > 0
                    width: parent.width
                    height: 1
                    color: AppTheme.divider
                }
                SectionLabel {
                    visible: chats.members.count > 0 && chats.rows.count > 0
                    width: parent.width
                    padding: 16
                    text: "CUỘC TRÒ CHUYỆN"
                }
                EmptyState {
                    objectName: "chatListFilterEmpty"
                    visible: chats.shown === ChatListShown.FilterEmpty
                    width: parent.width
                    height: visible ? Math.max(280, body.height - 60) : 0
                    icon: chats.filterEmptyIcon
                    title: chats.filterEmptyText
                }
                EmptyState {
                    objectName: "chatListNoMatch"
                    visible: chats.shown === ChatListShown.NoMatch
                    width: parent.width
                    height: visible ? Math.max(280, body.height - 60) : 0
                    icon: "search"
                    title: "Không tìm thấy kết quả"
                    subtitle: "Thử từ khoá khác xem sao."
                }
            }

            delegate: GroupTile {
                id: row
                width: ListView.view.width
                selected: chats.selectedId !== "" && chats.selectedId === row.group.id
                onTapped: chats.openChat(row.group.id)
            }
        }
    }
}
