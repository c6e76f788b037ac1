import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Kestrovane.Theme
import Kestrovane.Widgets

// A pending image full size over the room, on a black barrier: zoom with the wheel (0.8 to 4), close
// with the cross, a tap or Escape.
Popup {
    id: preview

    property url source

    function show(url) {
        source = url
        open()
    }

    objectName: "pastedImagePreview"
    parent: T.Overlay.overlay
    modal: true
    dim: true
    T.Overlay.modal: Rectangle { color: AppTokens.modalBarrier }
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: 0
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    background: Rectangle { color: AppTokens.shadowInk }

    Flickable {
        id: pan
        x: 16
        y: 56
        width: parent.width - 32
        height: parent.height - 56 - 24
        contentWidth: Math.max(width, image.width * image.scale)
        contentHeight: Math.max(height, image.height * image.scale)
        clip: true
        Image {
            id: image
            anchors.centerIn: parent
            width: pan.width
            height: pan.height
            source: preview.source
            fillMode: Image.PreserveAspectFit
            WheelHandler {
                onWheel: (event) => { image.scale = Math.max(0.8, Math.min(4.0, image.scale * (event.angleDelta.y > 0 ? 1.1 : 0.9))) }
            }
        }
        TapHandler { onTapped: preview.close() }
    }

    MouseArea {
        objectName: "closePreview"
        x: parent.width - width - 8
        y: 8
        width: 40
        height: 40
        cursorShape: Qt.PointingHandCursor
        activeFocusOnTab: true
        Accessible.role: Accessible.Button
        Accessible.name: "Đóng"
        Keys.onReturnPressed: preview.close()
        onClicked: preview.close()
        AppIcon { anchors.centerIn: parent; name: "close"; size: 26; color: AppTheme.onBrand }
    }
}
