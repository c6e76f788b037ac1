import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Kestrovane.Widgets

// A picture full size: black, 16 px inset, contain fit, pan and zoom; a tap anywhere or the close
// button ("Đóng") closes it.
Popup {
    id: viewer

    property url source

    objectName: "imageViewer"
    parent: T.Overlay.overlay
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    x: 16; y: 16
    width: (parent ? parent.width : 400) - 32
    height: (parent ? parent.height : 400) - 32
    padding: 0
    background: Rectangle { color: "black" }

    // The popup's content item holds the picture and the close button.
    Item {
        anchors.fill: parent
        Flickable {
            id: flick
            anchors.fill: parent
            clip: true
            contentWidth: Math.max(width, image.width * image.scale)
            contentHeight: Math.max(height, image.height * image.scale)
            Image {
                id: image
                width: flick.width
                height: flick.height
                anchors.centerIn: parent
                source: viewer.source
                fillMode: Image.PreserveAspectFit
                cache: false
                asynchronous: true
            }
            WheelHandler {
                target: image
                property: "scale"
                acceptedModifiers: Qt.NoModifier
            }
            PinchHandler {
                target: image
                minimumScale: 1
                maximumScale: 5
            }
            TapHandler { onTapped: viewer.close() }
        }
        Button {
            id: closeButton
            objectName: "viewerClose"
            anchors { top: parent.top; right: parent.right; margins: 8 }
            width: 40; height: 40
            text: "\u2715"
            AppToolTip {
                visible: closeButton.hovered
                text: "Đóng"
            }
            onClicked: viewer.close()
            contentItem: Text {
                text: closeButton.text
                textFormat: Text.PlainText
                color: "white"
                font.pixelSize: 20 // fixed: icon button
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            background: Rectangle { radius: 20; color: closeButton.hovered ? Qt.rgba(1, 1, 1, 0.2) : "transparent" }
        }
    }
}
