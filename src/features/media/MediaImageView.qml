import QtQuick
import Kestrovane.Media

// The shown picture: fitted inside, rotated by quarter turns, zoomed and panned by the viewer's state
// (wheel at the pointer, double-click, dragging while zoomed).
Item {
    id: view

    property MediaViewerState viewer
    property string url

    onWidthChanged: if (viewer) viewer.areaSize = Qt.size(width, height)
    onHeightChanged: if (viewer) viewer.areaSize = Qt.size(width, height)

    Item {
        id: zoomed
        width: view.width
        height: view.height
        transform: [
            Scale { xScale: view.viewer ? view.viewer.zoomScale : 1; yScale: view.viewer ? view.viewer.zoomScale : 1 },
            Translate { x: view.viewer ? view.viewer.panX : 0; y: view.viewer ? view.viewer.panY : 0 }
        ]

        RemoteImage {
            readonly property bool sideways: view.viewer !== null && view.viewer.rotation % 2 === 1
            anchors.centerIn: parent
            width: sideways ? parent.height : parent.width
            height: sideways ? parent.width : parent.height
            rotation: view.viewer ? view.viewer.rotation * 90 : 0
            url: view.url
            fillMode: Image.PreserveAspectFit
        }
    }

    MouseArea {
        anchors.fill: parent
        property point last
        onPressed: mouse => last = Qt.point(mouse.x, mouse.y)
        onPositionChanged: mouse => {
            view.viewer.panBy(mouse.x - last.x, mouse.y - last.y)
            last = Qt.point(mouse.x, mouse.y)
        }
        onDoubleClicked: view.viewer.doubleClicked()
        onWheel: wheel => view.viewer.wheel(-wheel.angleDelta.y, wheel.x, wheel.y)
    }
}
