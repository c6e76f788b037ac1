import QtQuick
import QtQuick.Window
import Kestrovane.Chat

// One message of the list, drawn by its layout: post and poll and workflow cards (placeholders until
// their views exist), the call log, the system pill, a plain text's flat bubble, or the ordinary
// frame. Each layout is a file that reads this bubble, its loader (`parent as MessageBubble`); a new
// kind adds its file and its entry below.
Loader {
    id: bubble

    // The row (a MessageRow; layouts cast it: the row makes this bubble, so this file does not name
    // the row's type) and what of it chooses the layout.
    property Item row
    property bool wideWindow: false
    property bool isCard: false
    property int bubbleLayout: BubbleDispatch.Box
    property int bubbleBody: BubbleDispatch.Text
    // A text or "html" body in a box with neither a quote nor a forwarded frame: drawn flat (TextBubble).
    property bool plainText: false
    readonly property real windowWidth: Window.width > 0 ? Window.width : width
    readonly property bool media: row !== null && (bubbleBody === BubbleDispatch.Image || bubbleBody === BubbleDispatch.ImageGrid
                                                   || bubbleBody === BubbleDispatch.Video)
    // Pictures and videos: their media width and 2 px; the rest: 68 % of the window, at most 440 px.
    readonly property real maxWidth: media ? MediaBubbles.maxWidth(windowWidth, bubbleBody === BubbleDispatch.ImageGrid) + 2
                                           : Math.max(0, Math.min(440, windowWidth * 0.68))

    // The framed or flat layout's body (the box the hover bar goes beside), in this bubble's
    // coordinates (the frame lies at its origin); null for cards, the call log and system lines.
    readonly property Item body: !item ? null
                               : (item as TextBubble) ? (item as TextBubble).bodyItem
                               : (item as FramedBubble) ? (item as FramedBubble).bodyItem : null

    // Resolved here: a loader resolves a relative source against the file that made it (the row's).
    source: {
        if (!row)
            return ""
        if (isCard)
            return Qt.resolvedUrl("../post_card/PostCardRow.qml")
        if (plainText)
            return Qt.resolvedUrl("TextBubble.qml")
        switch (bubbleLayout) {
        case BubbleDispatch.Poll:
            return Qt.resolvedUrl("../polls/PollCard.qml")
        case BubbleDispatch.Card:
            return Qt.resolvedUrl("../workflow_cards/CardBubble.qml")
        case BubbleDispatch.CallLog:
            return Qt.resolvedUrl("CallLogCard.qml")
        case BubbleDispatch.SystemPill:
            return Qt.resolvedUrl("SystemPill.qml")
        default:
            return Qt.resolvedUrl("FramedBubble.qml")
        }
    }
}
