import QtQuick
import Kestrovane.Chat

// Holds a message row's bubble so that a horizontal drag pulls it aside and, released at 52 px or
// more, starts a reply. Vertical drags, taps and long presses reach the row as usual. The item itself
// moves (its holder gives it its place and size); the reply badge stays behind where the row was.
Item {
    id: swipe

    property alias swipeRight: replyState.swipeRight
    readonly property alias armed: replyState.armed
    readonly property alias progress: replyState.progress
    readonly property alias offset: replyState.offset
    property bool swipeEnabled: true
    // The reply badge behind the row, made while the row is pulled aside (a row that is not pulled
    // keeps no item for it).
    property Item badge: null

    signal reply()
    signal haptic()

    // Back in place at once, without a reply (the row goes to another message).
    function settle() {
        back.stop()
        replyState.offset = 0
    }

    x: replyState.offset

    SwipeReplyState {
        id: replyState
        onReplyRequested: swipe.reply()
        onHaptic: swipe.haptic()
        onOffsetChanged: {
            if (offset !== 0 && swipe.badge === null) {
                // By URL: the badge reads this swipe's type, so this file cannot name the badge's.
                swipe.badge = Qt.createComponent("ReplyBadge.qml").createObject(swipe) as Item
            } else if (offset === 0 && swipe.badge !== null) {
                swipe.badge.destroy()
                swipe.badge = null
            }
        }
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
