import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Chat

// The scrolling part of the chat list: the filter chips, the colleagues a search found, then the chat
// rows (or the filter's empty state). Not a bound file: the list's header lives here.
ListView {
    id: list

    required property ChatListController listState
    property real emptyHeight: 280
    // What a row or a colleague asks for, handled by the page.
    signal openChat(string groupId)
    signal openDirectChat(string userId)

    objectName: "chatList"
    clip: true
    model: listState.shown === ChatListShown.List ? listState.rows : null
    bottomMargin: 8
    boundsBehavior: Flickable.DragOverBounds
    ScrollBar.vertical: AppScrollBar {}
    onDragEnded: if (contentY < originY - 64) listState.refresh()

    header: Column {
        id: head
        width: ListView.view ? ListView.view.width : 0
        readonly property ChatRowsView view: ListView.view as ChatRowsView

        ChatFilterBar {
            width: parent.width
            selected: head.view ? head.view.listState.filter : ChatFilter.All
            onChosen: (filter) => { if (head.view) head.view.listState.filter = filter }
        }
        ChatMembersSection {
            width: parent.width
            listState: head.view ? head.view.listState : null
            onChosen: (userId) => { if (head.view) head.view.openDirectChat(userId) }
        }
        Rectangle {
            visible: head.view !== null && head.view.listState.members.count > 0 && head.view.listState.rows.count > 0
            width: parent.width
            height: 1
            color: AppTheme.divider
        }
        SectionLabel {
            visible: head.view !== null && head.view.listState.members.count > 0 && head.view.listState.rows.count > 0
            width: parent.width
            padding: 16
            text: "CUỘC TRÒ CHUYỆN"
        }
        // The empty states are built only while they show.
        Loader {
            id: filterEmpty
            active: head.view !== null && head.view.listState.shown === ChatListShown.FilterEmpty
            width: parent.width
            height: active ? head.view.emptyHeight : 0
            sourceComponent: EmptyState {
                objectName: "chatListFilterEmpty"
            }
        }
        Binding {
            target: filterEmpty.item
            when: filterEmpty.item !== null
            property: "icon"
            value: head.view ? head.view.listState.filterEmptyIcon : ""
        }
        Binding {
            target: filterEmpty.item
            when: filterEmpty.item !== null
            property: "title"
            value: head.view ? head.view.listState.filterEmptyText : ""
        }
        Loader {
            active: head.view !== null && head.view.listState.shown === ChatListShown.NoMatch
            width: parent.width
            height: active ? head.view.emptyHeight : 0
            sourceComponent: EmptyState {
                objectName: "chatListNoMatch"
                icon: "search"
                title: "Không tìm thấy kết quả"
                subtitle: "Thử từ khoá khác xem sao."
            }
        }
    }

    delegate: GroupTile {
        id: row
        readonly property ChatRowsView host: ListView.view as ChatRowsView
        width: host ? host.width : 0
        selected: host !== null && host.listState.selectedId !== "" && host.listState.selectedId === row.group.id
        onTapped: if (host) host.openChat(row.group.id)
    }
}
