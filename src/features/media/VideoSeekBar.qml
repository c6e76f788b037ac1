import QtQuick
import Kestrovane.Views
import QtQuick.Controls.Basic
import Kestrovane.Media
import Kestrovane.Theme

// The seek slider of a player: elapsed time, the slider with the buffered part, the duration. Dragging
// scrubs to keyframes; the release seeks exactly.
Item {
    id: bar

    property MediaPlayer player
    // A drag of the thumb starts, and the exact seek after its release was made.
    signal seekStarted()
    signal seekEnded()

    height: 36

    VideoSeekBarState { id: seek; player: bar.player }

    Text {
        id: elapsed
        objectName: "elapsedLabel"
        width: 50
        anchors { left: parent.left; verticalCenter: parent.verticalCenter }
        text: seek.elapsedText
        textFormat: Text.PlainText
        color: MediaColors.ink
        opacity: 0.7
        font.pixelSize: AppTheme.bodySmall.size
    }
    Slider {
        id: slider
        anchors { left: elapsed.right; right: total.left; verticalCenter: parent.verticalCenter }
        from: 0
        to: seek.maximum
        value: seek.value
        live: true
        onPressedChanged: {
            if (pressed) {
                bar.seekStarted()
                seek.dragStart(value)
            } else {
                seek.dragEnd(value)
                bar.seekEnded()
            }
        }
        onMoved: if (pressed) seek.dragMove(value)

        background: Item {
            x: slider.leftPadding
            y: slider.topPadding + slider.availableHeight / 2 - height / 2
            width: slider.availableWidth
            height: seek.dragging ? 5 : 3
            Rectangle { anchors.fill: parent; radius: height / 2; color: MediaColors.ink; opacity: 0.24 }
            Rectangle {
                width: parent.width * (seek.maximum > 0 ? seek.buffered / seek.maximum : 0)
                height: parent.height; radius: height / 2; color: MediaColors.ink; opacity: 0.54
            }
            Rectangle { width: slider.visualPosition * parent.width; height: parent.height; radius: height / 2; color: MediaColors.ink }
        }
        handle: Rectangle {
            readonly property real r: seek.dragging ? 9 : 7
            x: slider.leftPadding + slider.visualPosition * (slider.availableWidth - width)
            y: slider.topPadding + slider.availableHeight / 2 - height / 2
            width: r * 2; height: r * 2; radius: r
            color: MediaColors.ink
        }
    }
    Text {
        id: total
        objectName: "durationLabel"
        width: 50
        anchors { right: parent.right; verticalCenter: parent.verticalCenter }
        horizontalAlignment: Text.AlignRight
        text: seek.durationText
        textFormat: Text.PlainText
        color: MediaColors.ink
        opacity: 0.7
        font.pixelSize: AppTheme.bodySmall.size
    }
}
