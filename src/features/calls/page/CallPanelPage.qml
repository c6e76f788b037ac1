import QtQuick
import QtQuick.Window
import Kestrovane.Views
import Kestrovane.Calls

// The call panel branch ("/call-panel"): the end screen while there is one (even with a new call in
// progress), else the call body, on the call colour. With neither it goes to the chat list after its
// first frame on screen; "Đóng" clears the end screen and goes there too.
Rectangle {
    id: page

    objectName: "callPanelPage"
    property AppRouter router
    property var routeArgs: ({})
    property var routeExtra

    readonly property int view: panelState.panelView
    property bool done: false

    // Nothing to show: the chat list after one frame on screen.
    readonly property bool waitingToLeave: visible && view === CallPageModel.Empty && !done
    onWaitingToLeaveChanged: if (waitingToLeave && Window.window) Window.window.update()
    Component.onCompleted: if (waitingToLeave && Window.window) Window.window.update()
    onVisibleChanged: if (!visible) done = false

    color: CallColors.background
    onViewChanged: if (view !== CallPageModel.Empty) done = false

    function toChat() {
        if (done)
            return
        done = true
        if (router)
            router.go("/chat")
    }

    CallPageState {
        id: panelState
        objectName: "callPanelState"
    }

    Connections {
        target: page.Window.window
        enabled: page.waitingToLeave
        function onFrameSwapped() { page.toChat() }
    }

    CallBody {
        anchors.fill: parent
        visible: page.view === CallPageModel.Call
        call: panelState
    }

    CallPanelEndScreen {
        anchors.fill: parent
        visible: page.view === CallPageModel.Ended
        call: panelState
        onCloseRequested: {
            panelState.dismissEnded()
            page.toChat()
        }
    }
}
