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
    property bool left: false

    color: CallColors.background
    onViewChanged: if (view !== CallPageModel.Empty) left = false

    function toChat() {
        if (left)
            return
        left = true
        if (router)
            router.go("/chat")
    }

    CallPageState {
        id: panelState
        objectName: "callPanelState"
    }

    Connections {
        target: page.Window.window
        enabled: page.visible && page.view === CallPageModel.Empty && !page.left
        function onFrameSwapped() { page.toChat() }
    }

    CallBody {
        anchors.fill: parent
        visible: page.view === CallPageModel.Call
        call: panelState
    }

    CallEndScreen {
        anchors.fill: parent
        visible: page.view === CallPageModel.Ended
        call: panelState
        onCloseRequested: {
            panelState.dismissEnded()
            page.toChat()
        }
    }
}
