import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Chat

// Wraps a message row so that a horizontal drag pulls it aside and, released at 52 px or more,
// starts a reply. Vertical drags, taps and long presses reach the row as usual.
Item {
    id: swipe

    default property alias content: mover.data
    property alias swipeRight: replyState.swipeRight
    readonly property alias armed: replyState.armed
    readonly property alias progress: replyState.progress
    property bool swipeEnabled: true

    signal reply()
    signal haptic()

    implicitHeight: mover.childrenRect.height
    height: implicitHeight

    SwipeReplyState {
        id: replyState
        onReplyRequested: swipe.reply()
        onHaptic: swipe.haptic()
    }

    // The reply badge behind the row, made while the row is pulled aside.
    Loader {
        x: replyState.swipeRight ? 18 : swipe.width - 18 - width
        anchors.verticalCenter: parent.verticalCenter
        active: replyState.offset !== 0
        source: "ReplyBadge.qml"
    }

    Item {
        id: mover
        x: replyState.offset
        width: swipe.width
        height: childrenRect.height
    }

    DragHandler {
        id: drag
        enabled: swipe.swipeEnabled && !back.running
        target: null
        xAxis.enabled: true
        yAxis.enabled: false
        property real lastX: 0
        onActiveChanged: {
            if (active) {
                lastX = 0
            } else {
                replyState.release()
                back.from = replyState.offset
                back.start()
            }
        }
        onTranslationChanged: {
            replyState.dragBy(translation.x - lastX)
            lastX = translation.x
        }
    }

    NumberAnimation {
        id: back
        target: replyState
        property: "offset"
        to: 0
        duration: 220
    }
}
