import QtQuick
import Kestrovane.Theme
import Kestrovane.Chat

// A text or "html" message in its box, without a quote or a forwarded frame: most rows of a chat.
// It is laid out as FramedBubble with BubbleBox, TextBody (HtmlBody) and BubbleFooter are, in one
// flat item: the avatar, the name, the edited label and the reaction chips are made only for the
// messages that show them, and the rest are the box's shape, the text, and the time with its mark
// in one picture. Every item a row keeps is made with it and visited as the list moves.
Item {
    id: frame
    readonly property MessageBubble bubble: parent as MessageBubble
    readonly property MessageRow row: bubble ? bubble.row as MessageRow : null
    readonly property bool isMine: row !== null && row.isMine
    readonly property bool ownStyle: row !== null && row.ownStyle
    readonly property color textColor: ownStyle ? ChatColors.ownText : ChatColors.otherText
    readonly property color faded: AppTheme.alpha(textColor, 0.5)
    // On wide layouts the hover bar sits beside the bubble, on the side away from the sender.
    readonly property real trailingRoom: bubble !== null && bubble.wideWindow ? 104 : 0
    readonly property real maxWidth: bubble ? Math.max(0, Math.min(bubble.maxWidth, width - 22 - (isMine ? 0 : 32) - trailingRoom)) : 0
    readonly property real topInset: row !== null && row.firstInRun ? 8 : 2
    // The box the hover bar goes beside.
    readonly property Item bodyItem: box

    // The footer: chips (own messages: chips first, time at the right edge; others: time first,
    // chips at the right), the time and, for own messages, the sending clock or the sent check.
    readonly property bool hasChips: chips.item !== null
    readonly property real chipsWidth: hasChips ? (chips.item as Item).width : 0
    readonly property real chipsHeight: hasChips ? (chips.item as Item).height : 0
    readonly property real stampWidth: stamp.implicitWidth
    readonly property real stampHeight: stamp.implicitHeight
    readonly property real stampX: isMine && hasChips ? boxWidth - 10 - stampWidth : 10
    readonly property real footerTop: textTop + label.height + 2 + edited.height
    readonly property real footerHeight: Math.max(chipsHeight, stampHeight) + 7

    readonly property real textTop: name.height + 4
    readonly property real boxWidth: Math.min(maxWidth, Math.max(name.item ? (name.item as Item).implicitWidth + 20 : 0,
                                                                 label.implicitWidth + 20,
                                                                 edited.item ? (edited.item as Item).implicitWidth + 24 : 0,
                                                                 (hasChips ? chipsWidth + 8 : 0) + stampWidth + 20, 60))
    readonly property real boxHeight: footerTop + footerHeight

    objectName: "textBubble"
    width: bubble ? bubble.width : 0
    height: topInset + Math.max(boxHeight, isMine ? 0 : 26) + 1

    // The sender's picture beside the first of a run of others' messages.
    RowPartLoader {
        active: !frame.isMine && frame.row !== null && frame.row.firstInRun
        x: 8
        y: frame.topInset
        row: frame.row
        source: "BubbleAvatar.qml"
    }

    // The box: its shadow, fill and the run's small corners; the bubble's taps.
    BubbleShape {
        id: box
        objectName: "bubbleBox"
        x: frame.isMine ? frame.width - 14 - width : 8 + 32
        y: frame.topInset
        width: frame.boxWidth
        height: frame.boxHeight + shadowOffset
        radius: 12
        runRadius: 4
        shadowOffset: 1
        shadowColor: ChatColors.bubbleShadow
        color: frame.ownStyle ? ChatColors.ownBubble : ChatColors.otherBubble
        runCorners: frame.row === null ? 0
                  : frame.isMine ? (frame.row.firstInRun ? 0 : BubbleShape.TopRight) | (frame.row.lastInRun ? 0 : BubbleShape.BottomRight)
                  : (frame.row.firstInRun ? 0 : BubbleShape.TopLeft) | (frame.row.lastInRun ? 0 : BubbleShape.BottomLeft)

        TapHandler {
            onTapped: frame.row.actions.tapped(frame.row.message)
            onDoubleTapped: if (!frame.bubble.wideWindow) frame.row.actions.doubleTapped(frame.row.message)
            onLongPressed: frame.row.actions.longPressed(frame.row.message, point.scenePosition)
        }
    }

    RowPartLoader {
        id: name
        active: frame.row !== null && frame.row.firstInRun && !frame.isMine && frame.row.room.senderNamesShown
        x: box.x + 10
        y: box.y
        width: box.width - 20
        row: frame.row
        source: "BubbleSenderName.qml"
    }

    LinkableText {
        id: label
        objectName: formatted ? "messageHtml" : "messageText"
        x: box.x + 10
        y: box.y + frame.textTop
        width: Math.min(implicitWidth, frame.maxWidth - 20)
        content: frame.row ? frame.row.message.content : ""
        formatted: frame.row !== null && frame.row.bubbleBody === BubbleDispatch.Html
        textColor: frame.textColor
        actions: frame.row ? frame.row.actions : null
        row: frame.row
        onPointerOverChanged: if (frame.row) frame.row.textHovered = pointerOver
    }

    RowPartLoader {
        id: edited
        active: frame.row !== null && frame.row.editedLabel
        x: box.x + 12
        y: box.y + frame.textTop + label.height + 2
        row: frame.row
        source: "BubbleEdited.qml"
    }

    RowPartLoader {
        id: chips
        active: frame.row !== null && frame.row.reactions.length > 0
        x: box.x + (frame.isMine ? 10 : box.width - 10 - frame.chipsWidth)
        y: box.y + frame.footerTop + 1
        row: frame.row
        source: "FooterChips.qml"
    }

    BubbleStamp {
        id: stamp
        objectName: "bubbleStamp"
        x: box.x + frame.stampX
        y: box.y + frame.footerTop + 1
        width: implicitWidth
        height: implicitHeight
        text: frame.row ? frame.row.timeText : ""
        font.family: AppTheme.fontFamily
        font.pixelSize: AppTheme.scaled(11)
        color: frame.faded
        mark: !frame.isMine || frame.row === null ? "" : frame.row.pending ? "clock" : frame.row.sent ? "check" : ""
        markSize: frame.row && frame.row.pending ? 11 : 12
    }
}
