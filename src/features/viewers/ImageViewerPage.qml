pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Window
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Media
import Kestrovane.Viewers

// The gallery over the page that opened it: pages through the chat's pictures, zooms (wheel, double
// click, pan once zoomed), closes by a drag down, Escape or its close button, and acts on the picture
// on screen. It fades and scales in over 260 ms and out over 220 ms.
Item {
    id: viewer

    readonly property ImageGallery gallery: galleryState
    property bool shown: false

    objectName: "imageViewerPage"
    visible: opacity > 0
    opacity: shown ? 1 : 0
    scale: shown ? 1 : 0.94
    Behavior on opacity { NumberAnimation { duration: viewer.shown ? 260 : 220; easing.type: Easing.OutCubic } }
    Behavior on scale { NumberAnimation { duration: viewer.shown ? 260 : 220; easing.type: Easing.OutCubic } }

    function show() { shown = true; focusTarget.forceActiveFocus() }
    function close() { shown = false; editor.visible = false }

    ImageGallery {
        id: galleryState
        onCloseRequested: viewer.close()
        onForwardPickRequested: sheets.pickForward(galleryState.forwardTargets())
        onEditRequested: bytes => editor.open(bytes)
    }

    Item {
        id: focusTarget
        anchors.fill: parent
        focus: viewer.shown
        Keys.onPressed: event => {
            if (event.isAutoRepeat)
                return
            if (event.key === Qt.Key_Escape) {
                viewer.close()
                event.accepted = true
            } else if (event.key === Qt.Key_Left || event.key === Qt.Key_Right) {
                event.accepted = galleryState.arrow(event.key === Qt.Key_Left ? -1 : 1)
            }
        }
    }

    MouseArea { anchors.fill: parent; enabled: viewer.shown; acceptedButtons: Qt.AllButtons }

    // Black in the dark theme, white in the light one.
    readonly property color ground: AppTheme.dark ? MediaColors.black : AppTheme.surface
    readonly property color ink: AppTheme.dark ? MediaColors.ink : AppTheme.textPrimary

    Rectangle {
        anchors.fill: parent
        color: viewer.ground
        opacity: galleryState.backdropOpacity
    }

    LoadingView { anchors.centerIn: parent; visible: galleryState.count === 0 }

    GalleryTopBar {
        id: topBar
        width: parent.width
        visible: galleryState.count > 0
        opacity: galleryState.backdropOpacity
        gallery: galleryState
        ink: viewer.ink
        onCloseClicked: viewer.close()
    }

    Item {
        id: area
        objectName: "galleryArea"
        anchors.top: topBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        visible: galleryState.count > 0
        clip: true

        Item {
            id: moved
            width: area.width
            height: area.height
            y: galleryState.dragOffset
            scale: galleryState.imageScale
            Behavior on y { enabled: !galleryState.dragging; NumberAnimation { duration: 240; easing.type: Easing.OutCubic } }
            Behavior on scale { enabled: !galleryState.dragging; NumberAnimation { duration: 240; easing.type: Easing.OutCubic } }

            ListView {
                id: pager
                objectName: "galleryPager"
                anchors.fill: parent
                visible: !galleryState.zoomed
                orientation: ListView.Horizontal
                snapMode: ListView.SnapOneItem
                highlightRangeMode: ListView.StrictlyEnforceRange
                preferredHighlightBegin: 0
                preferredHighlightEnd: width
                highlightMoveDuration: 200
                boundsBehavior: Flickable.StopAtBounds
                interactive: !galleryState.zoomed
                model: galleryState.items
                currentIndex: galleryState.index
                onMovementEnded: galleryState.index = currentIndex
                function showIndex() {
                    if (!moving && count > 0)
                        positionViewAtIndex(galleryState.index, ListView.Beginning)
                }
                onWidthChanged: showIndex()
                onCountChanged: showIndex()
                // After the model is set anew (a new opening), the pager goes where the index says.
                Timer { id: reposition; interval: 0; onTriggered: pager.showIndex() }
                Connections {
                    target: galleryState
                    function onItemsChanged() { reposition.restart() }
                }
                delegate: Item {
                    id: pageItem
                    required property var modelData
                    width: pager.width
                    height: pager.height
                    Image {
                        id: fitted
                        anchors.fill: parent
                        source: pageItem.modelData.url
                        sourceSize.width: Math.ceil(pager.width * Screen.devicePixelRatio)
                        sourceSize.height: Math.ceil(pager.height * Screen.devicePixelRatio)
                        fillMode: Image.PreserveAspectFit
                        asynchronous: true
                        cache: false
                    }
                    LoadingView { anchors.centerIn: parent; visible: fitted.status === Image.Loading; scale: 0.6 }
                    AppIcon {
                        anchors.centerIn: parent
                        visible: fitted.status === Image.Error
                        name: "image"
                        size: 48
                        color: viewer.ink
                        opacity: 0.5
                    }
                }
            }

            Item {
                id: zoomView
                objectName: "galleryZoomView"
                anchors.fill: parent
                visible: galleryState.zoomed
                Image {
                    id: full
                    width: zoomView.width
                    height: zoomView.height
                    source: galleryState.zoomed && galleryState.index < galleryState.count
                            ? galleryState.items[galleryState.index].url : ""
                    fillMode: Image.PreserveAspectFit
                    asynchronous: true
                    cache: false
                    transformOrigin: Item.TopLeft
                    transform: [
                        Scale { xScale: galleryState.zoomScale; yScale: galleryState.zoomScale },
                        Translate { x: galleryState.zoomX; y: galleryState.zoomY }
                    ]
                }
                DragHandler {
                    id: pan
                    target: null
                    property point last: Qt.point(0, 0)
                    onActiveChanged: {
                        last = Qt.point(0, 0)
                        if (!active)
                            galleryState.zoomInteractionEnded()
                    }
                    onTranslationChanged: {
                        galleryState.panBy(translation.x - last.x, translation.y - last.y)
                        last = Qt.point(translation.x, translation.y)
                    }
                }
            }
        }

        DragHandler {
            id: dragDown
            target: null
            enabled: !galleryState.zoomed
            yAxis.enabled: true
            xAxis.enabled: false
            property real last: 0
            onActiveChanged: {
                if (active) {
                    last = 0
                } else if (galleryState.dragging) {
                    galleryState.dragRelease(centroid.velocity.y)
                }
            }
            onTranslationChanged: {
                galleryState.dragBy(translation.y - last)
                last = translation.y
            }
        }
        WheelHandler {
            onWheel: event => galleryState.wheel(-event.angleDelta.y, event.x, event.y)
        }
        TapHandler {
            onDoubleTapped: eventPoint => galleryState.doubleClick(eventPoint.position.x, eventPoint.position.y)
        }
        TapHandler {
            acceptedButtons: Qt.RightButton
            onTapped: eventPoint => contextMenu.popupAt(eventPoint.position.x, eventPoint.position.y)
        }
        ViewerMenu {
            id: contextMenu
            objectName: "galleryContextMenu"
            entries: galleryState.contextMenu
            onChosen: value => galleryState.run(value)
        }
    }

    GallerySheets {
        id: sheets
        gallery: galleryState
    }

    ImageEditorPage {
        id: editor
        anchors.fill: parent
        onDone: bytes => sheets.askAfterEdit(bytes)
    }
}
