import QtQuick
import Kestrovane.Theme

// The frame of a sheet that can be dragged on narrow windows: it starts at `fraction` of the window's
// height and moves between `minFraction` and `maxFraction`, by its handle or by its list (`follow`):
// a list pulled down at its top lowers the sheet, and below the lowest height lets it go
// (`dismissRequested`); a list scrolled up first raises the sheet. On wide windows it is a plain frame
// of at most 85 % of the window.
Item {
    id: frame

    required property real windowHeight
    required property bool wide
    property real fraction: 0.85
    property real minFraction: 0.5
    property real maxFraction: 0.95
    // The height the content wants on wide windows.
    property real wideHeight: 0
    default property alias content: body.data

    signal dismissRequested()

    function pullDown(dy) {
        frame.fraction = Math.max(frame.minFraction - 0.2, frame.fraction - dy / Math.max(1, frame.windowHeight))
    }
    function settle() {
        if (frame.fraction < frame.minFraction - 0.1)
            frame.dismissRequested()
        else if (frame.fraction < frame.minFraction)
            frame.fraction = frame.minFraction
    }
    // Lets a list drive the sheet: call from the list's onVerticalOvershootChanged / onContentYChanged.
    function follow(list) {
        if (frame.wide || !list.dragging)
            return
        if (list.verticalOvershoot < -24) {
            frame.pullDown(-list.verticalOvershoot / 4)
        } else if (list.contentY > list.originY + 1 && frame.fraction < frame.maxFraction) {
            frame.fraction = Math.min(frame.maxFraction, frame.fraction + (list.contentY - list.originY) / frame.windowHeight)
            list.contentY = list.originY
        }
    }

    implicitHeight: wide ? Math.min(wideHeight, windowHeight * 0.85) : Math.round(windowHeight * fraction)
    Behavior on fraction { enabled: !handleDrag.active; NumberAnimation { duration: 120 } }

    Item {
        id: handle
        width: parent.width
        height: 20
        Rectangle {
            anchors.centerIn: parent
            width: 40; height: 4; radius: 2
            color: AppTheme.alpha(AppTheme.textSecondary, 0.4)
        }
        DragHandler {
            id: handleDrag
            target: null
            enabled: !frame.wide
            yAxis.enabled: true
            xAxis.enabled: false
            property real last: 0
            onActiveChanged: {
                last = 0
                if (!active)
                    frame.settle()
            }
            onTranslationChanged: {
                const dy = translation.y - last
                last = translation.y
                frame.fraction = Math.min(frame.maxFraction, Math.max(frame.minFraction - 0.2,
                                          frame.fraction - dy / Math.max(1, frame.windowHeight)))
            }
        }
    }
    Item {
        id: body
        anchors.top: handle.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
    }
}
