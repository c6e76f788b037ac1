import QtQuick
import Kestrovane.Chat

// The ordinary frame: the avatar slot (others' messages), the forwarded header, and the body (buzz,
// sticker, large thumbs-up or the bubble box) on the sender's side, with the bubble's gestures.
Item {
    id: frame
    readonly property MessageBubble bubble: parent as MessageBubble
    readonly property MessageRow row: bubble ? bubble.row as MessageRow : null
    readonly property var message: row ? row.message : null
    readonly property bool isMine: row !== null && row.isMine
    readonly property bool thumbs: row !== null && row.bubbleLayout === BubbleDispatch.ThumbsUp
    readonly property bool outsideName: row !== null && row.firstInRun && !row.isMine && row.room.senderNamesShown
                                       && (row.bubbleLayout === BubbleDispatch.Sticker || (bubble !== null && bubble.media))
    // On wide layouts the hover bar sits beside the bubble, on the side away from the sender: the
    // bubble leaves it room rather than have it cover the end of the text in a narrow pane.
    readonly property real trailingRoom: bubble !== null && bubble.wideWindow ? 104 : 0
    readonly property real maxWidth: bubble ? Math.max(0, Math.min(bubble.maxWidth, width - 22 - (isMine ? 0 : 32) - trailingRoom)) : 0
    // The body (the box, sticker, buzz or thumbs-up) the hover bar goes beside.
    readonly property Item bodyItem: body
    readonly property real topInset: row !== null && (row.firstInRun || thumbs) ? 8 : 2

    objectName: "framedBubble"
    width: bubble ? bubble.width : 0
    height: topInset + header.height + Math.max(body.height, isMine ? 0 : 26) + (thumbs ? 2 : 1)

    // The name over a picture or sticker and the forwarded line, made only for rows that show one.
    Loader {
        id: header
        active: frame.outsideName || (frame.row !== null && frame.row.forwarded)
        y: frame.topInset
        width: frame.width
        source: "FrameHeader.qml"
    }

    // The sender's picture beside the first of a run of others' messages; others' later messages
    // keep its room empty.
    RowPartLoader {
        active: !frame.isMine && frame.row !== null && frame.row.firstInRun
        x: 8
        y: header.y + header.height
        row: frame.row
        source: "BubbleAvatar.qml"
    }

    Loader {
        id: body
        y: header.y + header.height
        x: frame.isMine ? frame.width - 14 - width : 8 + 32
        source: {
            if (!frame.row)
                return ""
            switch (frame.row.bubbleLayout) {
            case BubbleDispatch.Buzz:
                return "BuzzBubble.qml"
            case BubbleDispatch.Sticker:
                return "StickerBubble.qml"
            case BubbleDispatch.ThumbsUp:
                return "ThumbsUpBubble.qml"
            default:
                return "BubbleBox.qml"
            }
        }

        TapHandler {
            onTapped: frame.row.actions.tapped(frame.message)
            onDoubleTapped: if (!frame.bubble.wideWindow) frame.row.actions.doubleTapped(frame.message)
            onLongPressed: frame.row.actions.longPressed(frame.message, point.scenePosition)
        }
    }
}
