import QtQuick
import QtQuick.Window
import Kestrovane.Widgets
import Kestrovane.Calls

// The call window: frameless, transparent and on top of other windows, with its own title bar above
// the call. It starts hidden; the first snapshot shows it, and closing it only asks the call for what
// the close means (hang up, decline, dismiss).
Window {
    id: window

    property double windowId: 0
    readonly property CallWindowSession session: sessionWatch.value

    width: 510
    height: 720
    minimumWidth: 450
    minimumHeight: 630
    visible: false
    flags: Qt.Window | Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint
    color: CallColors.transparent
    title: "Cuộc gọi" // the platform adds the program's name

    CallWindowSessionWatch { id: sessionWatch }
    CallWindowState { id: callState }

    Rectangle {
        objectName: "callWindowFrame"
        anchors.fill: parent
        color: CallColors.background

        CallBackground {
            objectName: "callWindowBackdrop"
            anchors.fill: parent
            visible: callState.needsCallBackground
            avatarUrl: visible ? callState.avatarUrl : ""
        }
        // Under the engine's pictures: where the person filling the window shows no video, their area is
        // slate here, so that the own picture floating over it (drawn by the engine under every item)
        // stays in sight; their tile draws only the avatar.
        Rectangle {
            objectName: "callVideoUnderlay"
            anchors.fill: parent
            anchors.topMargin: titleBar.height
            visible: callState.screen === CallWindowViewModel.Video
                     && callState.tileLayout === CallWindowViewModel.Inset
            color: CallColors.slate
        }
        CallTitleBar {
            id: titleBar
            anchors { left: parent.left; right: parent.right; top: parent.top }
            session: window.session
        }
        CallWindowBody {
            objectName: "callWindowBody"
            anchors { left: parent.left; right: parent.right; top: titleBar.bottom; bottom: parent.bottom }
            view: callState
        }
    }
    KitOverlay { anchors.fill: parent; confirmDialogs: false }
}
