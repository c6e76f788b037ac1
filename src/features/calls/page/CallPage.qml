import QtQuick
import QtQuick.Window
import Kestrovane.Views
import Kestrovane.Calls

// The call in progress, full window ("/call"): the call body on the call colour, or after a call that
// the other side ended (or that lost its connection) the end screen. Back (Escape, the Back key) leaves
// the call running, minimized, and closes the page; on the end screen it closes the end screen. The page
// closes by itself when the call goes away with nothing to show, and right after its first frame when
// it opens with neither a call nor an end screen.
Rectangle {
    id: page

    objectName: "callPage"
    property AppRouter router
    property var routeArgs: ({})
    property var routeExtra

    readonly property int view: pageState.pageView
    property bool leaving: false

    // Opened with nothing to show: an empty page for one frame, then back.
    readonly property bool waitingToLeave: visible && view === CallPageModel.Empty && !leaving
    onWaitingToLeaveChanged: if (waitingToLeave && Window.window) Window.window.update()

    color: view === CallPageModel.Empty ? "black" : CallColors.background
    focus: true
    // The keys (back) come here first whenever the page shows.
    readonly property bool onScreen: visible && Window.window !== null
    onOnScreenChanged: if (onScreen) forceActiveFocus()
    Component.onCompleted: {
        if (onScreen)
            forceActiveFocus()
        if (waitingToLeave && Window.window)
            Window.window.update()
    }

    // Only while this page is the one on top: a page pushed over it is never popped in its place.
    function leave() {
        if (leaving || !router || !router.canPop || router.currentPath !== "/call")
            return
        leaving = true
        router.pop()
    }
    function back() {
        if (view === CallPageModel.Call)
            pageState.minimize()
        else if (view === CallPageModel.Ended)
            pageState.closeEndScreen()
        leave()
    }

    CallPageState {
        id: pageState
        objectName: "callPageState"
        callScreen: true
        onCallGone: page.leave()
    }

    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Escape || event.key === Qt.Key_Back) {
            page.back()
            event.accepted = true
        }
    }

    Connections {
        target: page.Window.window
        enabled: page.waitingToLeave
        function onFrameSwapped() { page.leave() }
    }

    CallBody {
        anchors.fill: parent
        visible: page.view === CallPageModel.Call
        call: pageState
    }

    MobileCallEndScreen {
        anchors.fill: parent
        visible: page.view === CallPageModel.Ended
        call: pageState
        onCloseRequested: page.back()
    }
}
