import QtQuick
import QtQuick.Window
import Kestrovane.Views
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Viewers

// "/chat-media/<id>": the chat's pictures and videos, files and links in three tabs. A picture opens the
// gallery over this page; videos and files open outside the program, links as they do in bubbles.
Rectangle {
    id: page

    objectName: "chatMediaPage"
    property AppRouter router
    property var routeArgs: ({})
    property var routeExtra
    readonly property string groupId: routeArgs && routeArgs.groupId ? String(routeArgs.groupId) : ""
    property int tab: content.firstTab(routeArgs ? routeArgs.tab : 0)

    color: AppTheme.pageBackground
    focus: true

    ChatMediaContent {
        id: content
        groupId: page.groupId
        onLinkRefused: (message) => ToastController.showAppError(message)
    }

    function openPicture(itemId) {
        content.openViewer(viewer.gallery, itemId)
        viewer.show()
    }

    Rectangle {
        id: appBar
        width: parent.width
        height: 56
        color: AppTheme.bar
        TopBarButton {
            id: back
            anchors.left: parent.left
            anchors.leftMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            visible: page.router !== null && page.router.canPop
            onClicked: page.router.pop()
        }
        AppText {
            anchors.left: back.visible ? back.right : parent.left
            anchors.leftMargin: back.visible ? 8 : 16
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            role: AppTheme.titleMedium
            elide: Text.ElideRight
            text: "Phương tiện, tệp & liên kết"
        }
    }

    MediaTabs {
        id: tabs
        anchors.top: appBar.bottom
        anchors.topMargin: 8
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(parent.width - 24, 520)
        current: page.tab
        onSelected: index => page.tab = index
    }

    Item {
        id: body
        anchors.top: tabs.bottom
        anchors.topMargin: 8
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom

        LoadingView {
            anchors.centerIn: parent
            visible: content.status === ChatMediaPageState.Loading
        }
        ErrorView {
            anchors.fill: parent
            visible: content.status === ChatMediaPageState.Failed
            message: "Không tải được nội dung"
            onRetry: content.retry()
        }
        MediaGrid {
            anchors.fill: parent
            visible: content.status === ChatMediaPageState.Ready && page.tab === 0
            items: content.media
            columns: content.gridColumns(width)
            onOpenPicture: id => page.openPicture(id)
            onOpenVideo: url => content.openOutside(url)
        }
        CardList {
            anchors.fill: parent
            visible: content.status === ChatMediaPageState.Ready && page.tab === 1
            objectName: "fileList"
            rows: content.files
            emptyIcon: "file-document"
            emptyTitle: "Chưa có tệp nào"
            subtitleLines: 1
            onOpened: url => content.openOutside(url)
        }
        CardList {
            anchors.fill: parent
            visible: content.status === ChatMediaPageState.Ready && page.tab === 2
            objectName: "linkList"
            rows: content.links
            emptyIcon: "link"
            emptyTitle: "Chưa có liên kết nào"
            fixedIcon: "link"
            subtitleLines: 2
            onOpened: url => content.openLink(url)
        }
    }

    ImageViewerPage {
        id: viewer
        anchors.fill: parent
    }
}
