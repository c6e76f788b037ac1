import QtQuick
import QtQuick.Window
import Kestrovane.Chat

// One message of the list, drawn by its layout: post and poll and workflow cards (placeholders until
// their views exist), the call log, the system pill, or the ordinary frame. Each layout is a file that
// reads this bubble, its loader (`parent as MessageBubble`); a new kind adds its file and its entry below.
Loader {
    id: bubble

    property MessageRow row
    readonly property bool wideWindow: row !== null && row.wide
    readonly property real windowWidth: Window.width > 0 ? Window.width : width
    readonly property bool media: row !== null && (row.bubbleBody === BubbleDispatch.Image || row.bubbleBody === BubbleDispatch.ImageGrid
                                                   || row.bubbleBody === BubbleDispatch.Video)
    // Pictures and videos: their media width and 2 px; the rest: 68 % of the window, at most 440 px.
    readonly property real maxWidth: media ? MediaBubbles.maxWidth(windowWidth, row.bubbleBody === BubbleDispatch.ImageGrid) + 2
                                           : Math.max(0, Math.min(440, windowWidth * 0.68))

    // The framed layout's body, in this bubble's coordinates (the frame lies at its origin); null
    // for cards, the call log and system lines.
    readonly property Item body: item && (item as FramedBubble) ? (item as FramedBubble).bodyItem : null

    source: {
        if (!row)
            return ""
        if (row.isCard)
            return "../post_card/PostCardRow.qml"
        switch (row.bubbleLayout) {
        case BubbleDispatch.Poll:
            return "../polls/PollCard.qml"
        case BubbleDispatch.Card:
            return "../workflow_cards/CardBubble.qml"
        case BubbleDispatch.CallLog:
            return "CallLogCard.qml"
        case BubbleDispatch.SystemPill:
            return "SystemPill.qml"
        default:
            return "FramedBubble.qml"
        }
    }
}
