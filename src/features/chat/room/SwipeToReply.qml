import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Chat

// Wraps a message row so that a horizontal drag pulls it aside and, released at 52 px or more,
// starts a reply. Vertical drags, taps and long presses reach the row as usual.
Item {
    id: swipe

    default property alias content: mover.data
    property alias swipeRight: state.swipeRight
    property bool swipeEnabled: true

    signal reply()
    signal haptic()

    implicitHeight: mover.childrenRect.height
    height: implicitHeight

    SwipeReplyState {
        id: state
        onReplyRequested: swipe.reply()
        onHaptic: swipe.haptic()
    }

    // The reply badge behind the row.
    Rectangle {
        objectName: "replyBadge"
        x: state.swipeRight ? 18 : swipe.width - 18 - width
        anchors.verticalCenter: parent.verticalCenter
        width: 34
        height: 34
        radius: 17
        opacity: state.progress
        scale: 0.5 + 0.5 * state.progress
        color: state.armed || state.progress >= 1 ? ChatColors.accent : AppTheme.surfaceContainerHigh
        AppIcon {
            anchors.centerIn: parent
            name: "reply"
            size: 19
            color: state.armed || state.progress >= 1 ? ChatColors.onPill : AppTheme.onSurfaceVariant
        }
    }

    Item {
        id: mover
        x: state.offset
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
                state.release()
                back.from = state.offset
                back.start()
            }
        }
        onTranslationChanged: {
            state.dragBy(translation.x - lastX)
            lastX = translation.x
        }
    }

    NumberAnimation {
        id: back
        target: state
        property: "offset"
        to: 0
        duration: 220
    }
}
