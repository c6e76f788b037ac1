import QtQuick
import QtQuick.Window
import Kestrovane.Widgets
import Kestrovane.Media

// The media window: a frameless dark window with its own title bar above the viewer. It starts hidden
// and shows itself when a payload arrives; closing it only hides it.
Window {
    id: window

    property double windowId: 0
    readonly property MediaWindowSession session: sessionWatch.value

    width: 1180
    height: 760
    // Centred on its screen (a Wayland compositor places it itself).
    x: Math.round((Screen.width - width) / 2)
    y: Math.round((Screen.height - height) / 2)
    minimumWidth: 820
    minimumHeight: 520
    visible: false
    flags: Qt.Window | Qt.FramelessWindowHint
    color: MediaColors.black
    title: session && session.title !== "" ? session.title : "Phương tiện"

    MediaWindowSessionWatch { id: sessionWatch }

    Rectangle {
        anchors.fill: parent
        color: MediaColors.page

        MediaTitleBar {
            id: titleBar
            anchors { left: parent.left; right: parent.right; top: parent.top }
            session: window.session
        }
        MediaWindowBody {
            anchors { left: parent.left; right: parent.right; top: titleBar.bottom; bottom: parent.bottom }
            session: window.session
        }
    }
    KitOverlay { anchors.fill: parent; confirmDialogs: false }
}
