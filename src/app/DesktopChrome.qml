import QtQuick
import Kestrovane.Views
import Kestrovane.App
import Kestrovane.Theme

// The frame around every page inside the chrome on wide windows: the top bar across, and below it the
// navigation rail, a 1 px column separator and the page. On narrow windows and for "/alarm" the page
// fills the window alone.
Item {
    id: chrome

    objectName: "desktopChrome"
    property string path
    property AppRouter router
    property alias contentArea: contentArea

    readonly property bool framed: Frame.chromeFramesPage(width, path)

    Rectangle {
        anchors.fill: parent
        visible: chrome.framed
        color: AppTheme.pageBackground
    }

    // First in the tree: Tab reaches the top bar before the rail and the page, as they read.
    // Drawn above the content (z) so that its shadow falls on the page.
    Loader {
        id: topBar
        active: chrome.framed
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: active ? 56 : 0
        z: 2
        sourceComponent: AppTopBar {
            readonly property DesktopChrome host: parent ? parent.parent as DesktopChrome : null
            path: host ? host.path : ""
            router: host ? host.router : null
            showBack: Frame.hasBackAction(path)
            showSaveSlot: Frame.showsTaskSaveSlot(path)
            onBackRequested: if (router) router.pop()
        }
    }

    Loader {
        id: rail
        active: chrome.framed
        anchors.left: parent.left
        anchors.top: topBar.bottom
        anchors.bottom: parent.bottom
        width: active ? 200 : 0
        sourceComponent: NavigationRail {
            readonly property DesktopChrome host: parent ? parent.parent as DesktopChrome : null
            path: host ? host.path : ""
            router: host ? host.router : null
        }
    }

    Rectangle {
        id: separator
        visible: chrome.framed
        anchors.left: rail.right
        anchors.top: topBar.bottom
        anchors.bottom: parent.bottom
        width: chrome.framed ? 1 : 0
        color: AppTheme.alpha(AppTheme.outlineVariant, AppTheme.dark ? 0.6 : 0.9)
    }

    Item {
        id: contentArea
        objectName: "chromeContent"
        anchors.left: separator.right
        anchors.right: parent.right
        anchors.top: topBar.bottom
        anchors.bottom: parent.bottom
        clip: chrome.framed
    }
}
