pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Window
import QtQuick.Controls.Basic
import Kestrovane.Views
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Inbox
import Kestrovane.Chat

// "/notifications" ("BOT Thông báo"): the user's notification channels in his tag sections, "Chưa gắn
// tag" last. Administrators can start a new channel. On wide windows it is the list side of the split
// (a tap selects), on narrow ones a page with its own bar (a tap pushes the chat).
Rectangle {
    id: page

    property AppRouter router
    property var routeArgs: ({})
    property var routeExtra

    readonly property bool wide: Kit.isWideLayout(Window.width)

    objectName: "notificationsPage"
    color: AppTheme.pageBackground

    ChannelsState {
        id: channels
        wide: page.wide
        onNavigateRequested: (path) => page.push(path)
    }

    function push(path) {
        if (router)
            router.push(path)
    }

    Item {
        id: appBar
        objectName: "notificationsAppBar"
        visible: !page.wide
        width: parent.width
        height: visible ? 60 : 0
        AppText {
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            role: AppTheme.headlineSmall
            font.weight: Font.Bold
            text: "BOT Thông báo"
        }
        Row {
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            HeaderButton {
                objectName: "createChannelBarButton"
                visible: channels.isAdmin
                icon: "plus"
                tip: "Tạo nhóm thông báo"
                onClicked: page.push("/create-group?type=bot")
            }
            SystemNotifBell { router: page.router }
        }
    }

    Item {
        id: searchRow
        anchors.top: appBar.bottom
        width: parent.width
        height: 56
        SearchPill {
            anchors.left: parent.left
            anchors.leftMargin: 12
            anchors.right: createCompact.left
            anchors.rightMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            router: page.router
        }
        HeaderButton {
            id: createCompact
            objectName: "createChannelCompactButton"
            visible: page.wide && channels.isAdmin
            anchors.right: parent.right
            anchors.rightMargin: visible ? 8 : 0
            width: visible ? 40 : 0
            icon: "plus"
            tip: "Tạo nhóm thông báo"
            onClicked: page.push("/create-group?type=bot")
        }
    }

    Item {
        id: body
        anchors.top: searchRow.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom

        SkeletonList {
            objectName: "channelsLoading"
            visible: channels.state === ChannelsController.Loading
            anchors.fill: parent
        }
        ErrorView {
            objectName: "channelsError"
            visible: channels.state === ChannelsController.Failed
            anchors.fill: parent
            message: "Không tải được thông báo"
            onRetry: channels.retry()
        }
        Flickable {
            visible: channels.state === ChannelsController.Empty
            anchors.fill: parent
            contentHeight: height + 1
            onDragEnded: if (contentY < -64) channels.refresh()
            ChannelsEmpty {
                y: 40
                width: parent.width
                height: Math.max(280, body.height - 40)
                isAdmin: channels.isAdmin
                onCreate: page.push("/create-group?type=bot")
            }
        }

        ListView {
            id: list
            objectName: "channelList"
            visible: channels.state === ChannelsController.List
            anchors.fill: parent
            clip: true
            model: channels.rows
            bottomMargin: 12
            boundsBehavior: Flickable.DragOverBounds
            ScrollBar.vertical: AppScrollBar {}
            onDragEnded: if (contentY < originY - 64) channels.refresh()

            delegate: Item {
                id: cell
                required property int kind
                required property string key
                required property string name
                required property int count
                required property int unread
                required property bool collapsed
                required property string tagId
                required property bool first
                required property bool last
                required property groupWithPreview group
                width: ListView.view.width
                height: kind === ChannelRowKind.Header ? header.implicitHeight
                      : kind === ChannelRowKind.Hint ? hint.implicitHeight + 12 : tile.implicitHeight

                TagSectionHeader {
                    id: header
                    visible: cell.kind === ChannelRowKind.Header
                    width: parent.width
                    name: cell.name
                    count: cell.count
                    unread: cell.unread
                    collapsed: cell.collapsed
                    tagId: cell.tagId
                    first: cell.first
                    last: cell.last
                    onToggle: channels.toggleSection(cell.tagId)
                }
                AppText {
                    id: hint
                    objectName: "emptyTagHint"
                    visible: cell.kind === ChannelRowKind.Hint
                    x: 40
                    y: 4
                    width: parent.width - 56
                    role: AppTheme.bodySmall
                    color: AppTheme.textFaint
                    wrapMode: Text.Wrap
                    text: "Chưa có kênh nào — nhấn giữ một kênh rồi chọn \"Gắn tag\"."
                }
                GroupTile {
                    id: tile
                    visible: cell.kind === ChannelRowKind.Channel
                    width: parent.width
                    group: cell.group
                    selected: channels.selectedId !== "" && channels.selectedId === cell.key
                    onTapped: channels.openChat(cell.key)
                }
            }
        }
    }
}
