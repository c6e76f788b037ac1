import QtQuick
import Kestrovane.Theme
import Kestrovane.Chat

// The ground of a picture or video bubble: the shadow, fill and run corners under a captioned one, a
// thin outline around a bare one, and a forwarded body's bar. Rectangles rather than the painted
// shape of the other bubbles, which would keep an image as large as the picture. Loaded by BubbleBox
// for those bubbles only; it reads the box through its loader.
Item {
    id: ground
    readonly property BubbleBox box: parent ? parent.parent as BubbleBox : null
    readonly property bool outlined: box !== null && box.outlined
    readonly property MessageRow row: box ? box.row : null
    readonly property color fill: box ? box.fill : "transparent"

    Rectangle {
        visible: !ground.outlined
        y: 1
        width: parent.width
        height: parent.height
        radius: 12
        color: ChatColors.bubbleShadow
    }
    Rectangle {
        anchors.fill: parent
        radius: 12
        color: ground.outlined ? "transparent" : ground.fill
        border.width: ground.outlined ? 1 : 0
        border.color: AppTheme.alpha(AppTheme.outlineVariant, 0.7)
    }
    // The run's small corners (none on a bare picture).
    Rectangle {
        visible: !ground.outlined && ground.row !== null && !ground.row.isMine && !ground.row.firstInRun
        width: 12; height: 12; radius: 4; color: ground.fill
    }
    Rectangle {
        visible: !ground.outlined && ground.row !== null && !ground.row.isMine && !ground.row.lastInRun
        y: parent.height - 12; width: 12; height: 12; radius: 4; color: ground.fill
    }
    Rectangle {
        visible: !ground.outlined && ground.row !== null && ground.row.isMine && !ground.row.firstInRun
        x: parent.width - 12; width: 12; height: 12; radius: 4; color: ground.fill
    }
    Rectangle {
        visible: !ground.outlined && ground.row !== null && ground.row.isMine && !ground.row.lastInRun
        x: parent.width - 12; y: parent.height - 12; width: 12; height: 12; radius: 4; color: ground.fill
    }
    Rectangle {
        visible: ground.box !== null && ground.box.framed
        x: 12
        y: ground.box ? ground.box.bodyTop + 6 : 0
        width: 3
        height: ground.box ? ground.box.bodyHeight : 0
        radius: 1.5
        color: ground.box && ground.box.ownStyle ? AppTheme.alpha(ground.box.textColor, 0.45) : ChatColors.accent
    }
}
