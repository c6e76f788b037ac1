import QtQuick
import Kestrovane.Media
import Kestrovane.Theme

// The media window's own title bar: a drag area with the payload's title, then minimise, maximise or
// restore, and close (which hides the window).
Rectangle {
    id: bar

    property MediaWindowSession session

    height: 40
    color: MediaColors.bar

    MouseArea {
        anchors { left: parent.left; right: buttons.left; top: parent.top; bottom: parent.bottom }
        onPressed: if (bar.session) bar.session.startMove()
        onDoubleClicked: if (bar.session) bar.session.toggleMaximize()

        Text {
            objectName: "mediaTitle"
            anchors { left: parent.left; leftMargin: 16; right: parent.right; verticalCenter: parent.verticalCenter }
            text: bar.session ? bar.session.title : ""
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: MediaColors.ink
            opacity: 0.7
            font.pixelSize: AppTheme.scaled(13)
            font.weight: Font.DemiBold
        }
    }

    Row {
        id: buttons
        anchors { right: parent.right; top: parent.top; bottom: parent.bottom }

        TitleBarButton {
            objectName: "minimizeButton"
            icon: "minus"
            tip: "Thu nhỏ"
            onClicked: if (bar.session) bar.session.minimize()
        }
        TitleBarButton {
            objectName: "maximizeButton"
            readonly property bool maximized: bar.session !== null && bar.session.maximized
            icon: maximized ? "fullscreen-exit" : "fullscreen"
            tip: maximized ? "Khôi phục" : "Phóng to"
            onClicked: if (bar.session) bar.session.toggleMaximize()
        }
        TitleBarButton {
            objectName: "closeButton"
            icon: "close"
            tip: "Đóng"
            iconColor: MediaColors.close
            iconOpacity: 1
            onClicked: if (bar.session) bar.session.requestClose()
        }
    }
}
