import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Kestrovane.Theme

// A description image over a dark barrier, fitted inside the window with a 24 px margin and zoomable up
// to five times; a tap anywhere closes it.
Popup {
    id: preview

    property string source

    objectName: "descImagePreview"
    parent: T.Overlay.overlay
    x: 0
    y: 0
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    modal: true
    focus: true
    padding: 24
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    background: Rectangle { color: AppTheme.alpha(AppTokens.shadowInk, 0.87) }
    onClosed: destroy()

    Flickable {
        id: flick
        anchors.fill: parent
        clip: true
        contentWidth: Math.max(width, picture.width * picture.scale)
        contentHeight: Math.max(height, picture.height * picture.scale)
        Image {
            id: picture
            anchors.centerIn: parent
            width: flick.width
            height: flick.height
            source: preview.source
            fillMode: Image.PreserveAspectFit
            asynchronous: true
            transformOrigin: Item.Center
        }
        PinchHandler {
            target: picture
            minimumScale: 1
            maximumScale: 5
        }
        WheelHandler {
            onWheel: event => picture.scale = Math.max(1, Math.min(5, picture.scale * (event.angleDelta.y > 0 ? 1.2 : 1 / 1.2)))
        }
        TapHandler { onTapped: preview.close() }
    }
}
