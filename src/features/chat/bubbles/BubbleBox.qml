import QtQuick
import Kestrovane.Theme
import Kestrovane.Chat

// The bubble box: the sender's name, the reply quote, the body (in the forward frame when forwarded),
// the edited label and the footer, on the own or the others' colours with the run's corners. The parts
// lie one under the other by hand, and those that few messages have are made only for them: every
// item a row keeps is made with it and visited as the list moves.
Item {
    id: box
    readonly property FramedBubble frame: parent ? parent.parent as FramedBubble : null
    readonly property MessageRow row: frame ? frame.row : null
    readonly property var message: row ? row.message : null
    readonly property bool ownStyle: row !== null && row.ownStyle
    readonly property color textColor: ownStyle ? ChatColors.ownText : ChatColors.otherText
    readonly property color fill: ownStyle ? ChatColors.ownBubble : ChatColors.otherBubble
    readonly property bool hasQuote: row !== null && row.hasQuote
    readonly property bool framed: row !== null && row.forwarded && !hasQuote
    // Pictures and videos: without a caption they get no name line, footer or fill (a thin border
    // instead, unless a quote sits above), and their reactions float over the picture.
    readonly property bool media: frame !== null && frame.bubble !== null && frame.bubble.media
    readonly property var mediaFile: media ? MediaBubbles.file(message) : null
    readonly property string mediaCaption: !media || row.bubbleBody === BubbleDispatch.Video ? ""
                                         : row.bubbleBody === BubbleDispatch.ImageGrid ? MediaBubbles.gridCaption(message)
                                         : (mediaFile ? mediaFile.caption || "" : "")
    readonly property bool hasCaption: mediaCaption !== ""
    readonly property bool bareMedia: media && !hasCaption
    readonly property bool outlined: bareMedia && !hasQuote
    readonly property real maxWidth: frame ? frame.maxWidth : 0
    readonly property real contentWidth: Math.max(nameLine.item ? (nameLine.item as Item).implicitWidth + 20 : 0,
                                                 quote.item ? (quote.item as Item).implicitWidth : 0,
                                                 bodyLoader.item ? (bodyLoader.item as Item).implicitWidth + (framed ? 11 : 0) : 0,
                                                 edited.item ? (edited.item as Item).implicitWidth + 24 : 0,
                                                 footer.visible ? footer.implicitWidth : 0, 60)
    // The forwarded body's frame: 6 px above and 4 px under the body, the bar beside it.
    readonly property real bodyTop: quote.y + quote.height
    readonly property real bodyHeight: bodyLoader.height

    objectName: "bubbleBox"
    width: Math.min(maxWidth, contentWidth)
    height: footer.y + footer.height

    // Shadow (light theme), fill, the run's small corners and a forwarded body's bar in one item; a bare
    // picture or video gets a thin outline instead (unless a quote sits above it).
    BubbleShape {
        objectName: "bubbleFill"
        width: parent.width
        height: parent.height + shadowOffset
        radius: 12
        runRadius: 4
        shadowOffset: box.outlined ? 0 : 1
        shadowColor: ChatColors.bubbleShadow
        color: box.outlined ? "transparent" : box.fill
        borderWidth: box.outlined ? 1 : 0
        borderColor: AppTheme.alpha(AppTheme.outlineVariant, 0.7)
        runCorners: box.row === null || box.outlined ? 0
                  : box.row.isMine ? (box.row.firstInRun ? 0 : BubbleShape.TopRight) | (box.row.lastInRun ? 0 : BubbleShape.BottomRight)
                  : (box.row.firstInRun ? 0 : BubbleShape.TopLeft) | (box.row.lastInRun ? 0 : BubbleShape.BottomLeft)
        bar: box.framed ? Qt.rect(12, box.bodyTop + 6, 3, bodyLoader.height) : Qt.rect(0, 0, 0, 0)
        barColor: box.ownStyle ? AppTheme.alpha(box.textColor, 0.45) : ChatColors.accent
    }

    // Pictures and videos, captioned or not, carry the name above the bubble (FramedBubble).
    RowPartLoader {
        id: nameLine
        active: box.row !== null && box.row.firstInRun && !box.row.isMine && box.row.room.senderNamesShown && !box.media
        x: 10
        width: box.width - 20
        row: box.row
        source: "BubbleSenderName.qml"
    }

    Loader {
        id: quote
        active: box.hasQuote
        y: nameLine.height
        width: box.width
        source: "BubbleQuote.qml"
    }

    BubbleBodyLoader {
        id: bodyLoader
        x: box.framed ? 11 : 0
        y: box.bodyTop + (box.framed ? 6 : 0)
        width: box.width - x
        row: box.row
        textColor: box.textColor
        maxWidth: box.maxWidth - x
    }

    // Only a picture or video without a caption that has reactions carries them floating.
    Loader {
        active: box.bareMedia && box.row !== null && box.row.reactions.length > 0
        x: box.row && box.row.isMine ? bodyLoader.x + bodyLoader.width - width - 6 : bodyLoader.x + 6
        y: bodyLoader.y + bodyLoader.height - height - 6
        source: "../media_bubbles/FloatingReactions.qml"
        onLoaded: (item as FloatingReactions).row = Qt.binding(() => box.row)
    }

    RowPartLoader {
        id: edited
        active: box.row !== null && box.row.editedLabel
        x: 12
        y: box.bodyTop + bodyLoader.height + (box.framed ? 10 : 0)
        row: box.row
        source: "BubbleEdited.qml"
    }

    BubbleFooter {
        id: footer
        visible: !box.bareMedia
        y: edited.y + edited.height
        height: visible ? implicitHeight : 0
        width: box.width
        row: box.row
        color: box.textColor
    }
}
