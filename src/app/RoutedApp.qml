pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Window
import QtQml.Models
import Kestrovane.Views
import Kestrovane.App
import Kestrovane.Widgets

// The routed application: the router's page stack, framed by the desktop chrome on wide windows. Pages
// of the branches and the routes inside the chrome sit in the chrome's content area; full-window pages
// (alarm, buzz, call, the error page) cover everything. Only the top page is shown; the pages below
// keep their state.
Item {
    id: routed

    objectName: "routedApp"
    readonly property AppRouter router: routerWatch.value
    RouterWatch { id: routerWatch }
    readonly property string currentPath: router !== null ? router.currentPath : ""

    Component.onCompleted: RootView.routedAppShown(router)

    // A pushed page is left by its back button, Esc (when nothing inside takes it), Alt+Left and the
    // mouse's back button; the incoming-call page refuses them (it leaves only through its answer). On a
    // narrow window, where neither the rail nor the bottom bar shows beside a page inside the chrome, a
    // page opened from the wide rail goes back to the "Khác" tab.
    readonly property bool backRefused: currentPath.startsWith("/call/incoming/")
    readonly property bool narrow: !Kit.isWideLayout(Window.width)
    function back() {
        if (router === null || backRefused)
            return false
        return narrow ? router.back() : router.canPop && router.pop()
    }
    focus: true
    Keys.onEscapePressed: event => event.accepted = routed.back()
    Shortcut {
        sequences: ["Alt+Left", "Back"]
        enabled: routed.router !== null && !routed.backRefused && (routed.narrow ? routed.router.canGoBack : routed.router.canPop)
        onActivated: routed.back()
    }

    PageStackModel {
        id: stack
        router: routed.router
    }

    DesktopChrome {
        id: chrome
        anchors.fill: parent
        visible: stack.topLayer !== "window"
        path: routed.currentPath
        router: routed.router
    }

    Item {
        id: windowLayer
        anchors.fill: parent
    }

    // An instantiator, not a repeater: a page moves between the two layers, and a repeater keeps its
    // items stacked among siblings of one parent.
    Instantiator {
        model: stack
        // A page taken off the stack hides at once: its object is deleted from the event loop, and the
        // page that takes its place is made after that. (It stays in the window until then: out of it,
        // its bindings would see a window of no width and build the narrow layout.)
        onObjectRemoved: (index, object) => {
            const page = object as RoutedPage
            if (page === null)
                return
            if (page.activeFocus)
                routed.forceActiveFocus()
            page.visible = false
        }
        delegate: RoutedPage {
            required property string pageName
            required property string pageLayer
            required property var args
            required property string location
            required property var extra
            required property bool isTop

            parent: pageLayer === "window" ? windowLayer : chrome.contentArea
            anchors.fill: parent
            visible: isTop
            // The page on top has the keyboard; what had it inside a page below has it again when that
            // page is back on top.
            onIsTopChanged: if (isTop) forceActiveFocus()
            Component.onCompleted: if (isTop) forceActiveFocus()
            name: pageName
            routeArgs: args
            routeLocation: location
            routeExtra: extra
            router: routed.router
        }
    }

    // The update card over every page. Its module loads after the routed application's first frame, so the
    // card never delays it; a press outside the card reaches the page below.
    Loader {
        id: updateBanner
        objectName: "updateBannerLoader"
        anchors.fill: parent
        active: false
        asynchronous: true
        // The banner sits in the window while it is being made, before its card's bindings hold: hidden
        // until then, or an empty card could show for a frame.
        visible: status === Loader.Ready
        source: active ? Frame.pageUrl("DesktopUpdateBanner") : ""
    }
    Connections {
        target: routed.Window.window
        enabled: !updateBanner.active
        function onFrameSwapped() {
            updateBanner.active = true
            callOverlay.active = true
        }
    }

    // Draws nothing: it keeps the call window's bridge alive for as long as this window's providers.
    Loader {
        id: callOverlay
        objectName: "callOverlayLoader"
        active: false
        asynchronous: true
        source: active ? Frame.pageUrl("DesktopCallOverlay") : ""
    }

    // Above everything, but it takes only the back button: other presses reach the pages below.
    MouseArea {
        anchors.fill: parent
        z: 1000
        acceptedButtons: Qt.BackButton
        onClicked: routed.back()
    }
}
