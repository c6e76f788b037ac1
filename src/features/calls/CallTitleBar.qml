import QtQuick
import Kestrovane.Calls

// The call window's own title bar, 36 high: a drag area with a small handle (a double click maximises
// or restores), then minimise, maximise or restore, and close (through the close guard).
Item {
    id: bar

    property CallWindowSession session

    height: 36

    MouseArea {
        objectName: "callTitleDragArea"
        anchors { left: parent.left; right: buttons.left; top: parent.top; bottom: parent.bottom }
        onPressed: if (bar.session) bar.session.startMove()
        onDoubleClicked: if (bar.session) bar.session.toggleMaximize()

        Rectangle {
            x: 12
            anchors.verticalCenter: parent.verticalCenter
            width: 34
            height: 4
            radius: 2
            color: CallColors.ink
            opacity: 0.25
        }
    }

    Row {
        id: buttons
        anchors { right: parent.right; top: parent.top; bottom: parent.bottom }

        CallTitleBarButton {
            objectName: "callMinimizeButton"
            icon: "minus"
            tip: "Thu nhỏ"
            onClicked: if (bar.session) bar.session.minimize()
        }
        CallTitleBarButton {
            objectName: "callMaximizeButton"
            readonly property bool maximized: bar.session !== null && bar.session.maximized
            icon: maximized ? "fullscreen-exit" : "fullscreen"
            tip: maximized ? "Khôi phục" : "Phóng to"
            onClicked: if (bar.session) bar.session.toggleMaximize()
        }
        CallTitleBarButton {
            objectName: "callCloseButton"
            icon: "close"
            tip: "Đóng"
            closeStyle: true
            onClicked: if (bar.session) bar.session.requestClose()
        }
    }
}
