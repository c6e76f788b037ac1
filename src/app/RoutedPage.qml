import QtQuick
import QtQuick.Window
import Kestrovane.Views
import Kestrovane.App
import Kestrovane.Theme
import Kestrovane.Widgets

// Shows the page a router entry names. The frame's own pages load from this module; a feature's page
// comes from the file it registered (PageRegistry) and receives `routeArgs` (the route's arguments),
// `routeExtra` and `router`. A page without a view shows a neutral empty state. It is a focus scope: what
// had the keyboard inside it has it again when the page is back on top.
FocusScope {
    id: page

    property string name
    property var routeArgs: ({})
    property string routeLocation
    property var routeExtra
    property AppRouter router

    readonly property url featureUrl: Frame.pageUrl(name)
    readonly property bool own: name === "AppShell" || name === "RouterErrorPage"

    // A page that opens holds the keyboard itself: Tab then goes to its first control (Shift+Tab to its
    // last), not to the window's first.
    function holds(item: Item): bool {
        for (let p = item; p !== null; p = p.parent) {
            if (p === page)
                return true
        }
        return false
    }
    function enter(forward: bool): bool {
        // The window's chain goes round: once from the page back to where it started.
        const first = page.nextItemInFocusChain(forward)
        let item = first
        while (item !== null && item !== page) {
            if (holds(item)) {
                item.forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason)
                return true
            }
            item = item.nextItemInFocusChain(forward)
            if (item === first)
                break
        }
        return false
    }
    Keys.onPressed: event => {
        if ((event.key === Qt.Key_Tab || event.key === Qt.Key_Backtab) && page.Window.activeFocusItem === page)
            event.accepted = page.enter(event.key === Qt.Key_Tab)
    }

    Loader {
        id: loader
        anchors.fill: parent
        Component.onCompleted: {
            const props = { router: page.router, routeArgs: page.routeArgs, routeExtra: page.routeExtra }
            if (page.own) {
                setSource(page.name + ".qml", props)
            } else if (page.featureUrl.toString() !== "") {
                setSource(page.featureUrl, props)
            } else {
                sourceComponent = emptyPage
            }
        }
    }

    Component {
        id: emptyPage
        Rectangle {
            id: empty
            // Its page is the loader's parent.
            readonly property RoutedPage page: parent ? parent.parent as RoutedPage : null
            objectName: "emptyPage"
            color: AppTheme.pageBackground
            // On narrow windows nothing frames the page: its own bar leads back.
            Rectangle {
                id: emptyBar
                objectName: "pageBar"
                visible: empty.page !== null && empty.page.router !== null && empty.page.router.canGoBack
                         && !Kit.isWideLayout(Window.width)
                anchors.left: parent.left
                anchors.right: parent.right
                height: visible ? 56 : 0
                color: AppTheme.bar
                TopBarIconButton {
                    objectName: "pageBackButton"
                    anchors.left: parent.left
                    anchors.leftMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    icon: "arrow-left"
                    tooltip: "Quay lại"
                    onClicked: if (empty.page && empty.page.router) empty.page.router.back()
                }
                AppText {
                    anchors.left: parent.left
                    anchors.leftMargin: 60
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    role: AppTheme.titleMedium
                    elide: Text.ElideRight
                    text: Frame.pageTitle(empty.page ? empty.page.name : "")
                }
            }
            EmptyState {
                anchors.top: emptyBar.bottom
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                icon: "inbox"
                title: Frame.pageTitle(empty.page ? empty.page.name : "")
                subtitle: "Chưa có nội dung để hiển thị."
            }
        }
    }
}
