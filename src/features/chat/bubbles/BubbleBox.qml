pragma ComponentBehavior: Bound
import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Chat

// The bubble box: the sender's name, the reply quote, the body (in the forward frame when forwarded),
// the edited label and the footer, on the own or the others' colours with the run's corners.
Item {
    id: box
    readonly property FramedBubble frame: parent ? parent.parent as FramedBubble : null
    readonly property MessageRow row: frame ? frame.row : null
    readonly property var message: row ? row.message : null
    readonly property bool ownStyle: row !== null && row.isMine && !message.recalled
    readonly property color textColor: ownStyle ? ChatColors.ownText : ChatColors.otherText
    readonly property color fill: ownStyle ? ChatColors.ownBubble : ChatColors.otherBubble
    readonly property bool hasQuote: message !== null && message.hasReplyInfo
    readonly property bool framed: row !== null && row.forwarded && !hasQuote
    // Pictures and videos: without a caption they get no name line, footer or fill (a thin border
    // instead, unless a quote sits above), and their reactions float over the picture.
    readonly property bool media: frame !== null && frame.bubble !== null && frame.bubble.media
    readonly property var mediaFile: media ? MediaBubbles.file(message) : ({})
    readonly property string mediaCaption: !media || row.bubbleBody === BubbleDispatch.Video ? ""
                                         : row.bubbleBody === BubbleDispatch.ImageGrid ? MediaBubbles.gridCaption(message)
                                         : (mediaFile.caption || "")
    readonly property bool hasCaption: mediaCaption !== ""
    readonly property bool bareMedia: media && !hasCaption
    readonly property real maxWidth: frame ? frame.maxWidth : 0
    readonly property real contentWidth: Math.max(nameLine.visible ? nameLine.implicitWidth + 20 : 0,
                                                 quote.item ? (quote.item as Item).implicitWidth : 0,
                                                 bodyLoader.item ? (bodyLoader.item as Item).implicitWidth + (framed ? 11 : 0) : 0,
                                                 edited.item ? (edited.item as Item).implicitWidth + 24 : 0,
                                                 footer.visible ? footer.implicitWidth : 0, 60)

    objectName: "bubbleBox"
    width: Math.min(maxWidth, contentWidth)
    height: column.height

    // Shadow (light theme), then the box with 4 px corners where the run continues on the sender's side.
    Rectangle {
        visible: !(box.bareMedia && !box.hasQuote)
        y: 1
        width: parent.width
        height: parent.height
        radius: 12
        color: ChatColors.bubbleShadow
    }
    Rectangle {
        objectName: "bubbleFill"
        anchors.fill: parent
        radius: 12
        color: box.bareMedia && !box.hasQuote ? "transparent" : box.fill
        border.width: box.bareMedia && !box.hasQuote ? 1 : 0
        border.color: AppTheme.alpha(AppTheme.outlineVariant, 0.7)
    }
    Repeater {
        model: box.row && !(box.bareMedia && !box.hasQuote) ? [
            { "left": true, "top": true, "show": !box.row.isMine && !box.row.firstInRun },
            { "left": true, "top": false, "show": !box.row.isMine && !box.row.lastInRun },
            { "left": false, "top": true, "show": box.row.isMine && !box.row.firstInRun },
            { "left": false, "top": false, "show": box.row.isMine && !box.row.lastInRun }
        ] : []
        delegate: Rectangle {
            required property var modelData
            visible: modelData.show
            width: 12
            height: 12
            radius: 4
            x: modelData.left ? 0 : box.width - 12
            y: modelData.top ? 0 : box.height - 12
            color: box.fill
        }
    }

    Column {
        id: column
        width: parent.width

        Text {
            id: nameLine
            objectName: "bubbleSenderName"
            // Pictures and videos, captioned or not, carry the name above the bubble (FramedBubble).
            visible: box.row !== null && box.row.firstInRun && !box.row.isMine && box.row.room.senderNamesShown
                     && !box.media
            x: 10
            width: parent.width - 20
            topPadding: 6
            text: box.message ? box.message.sender.displayName : ""
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.family: AppTheme.fontFamily
            font.pixelSize: AppTheme.scaled(12)
            font.bold: true
            color: box.row ? box.row.senderColor : box.textColor
        }

        // The quote and the edited label are made only where shown: every item a row keeps is
        // visited as the list moves.
        Loader {
            id: quote
            active: box.hasQuote
            width: parent.width
            source: "BubbleQuote.qml"
        }

        Item {
            width: parent.width
            height: bodyLoader.height + (box.framed ? 10 : 0)
            Rectangle {
                visible: box.framed
                x: 12
                y: 6
                width: 3
                height: bodyLoader.height
                radius: 1.5
                color: box.ownStyle ? AppTheme.alpha(box.textColor, 0.45) : ChatColors.accent
            }
            BubbleBodyLoader {
                id: bodyLoader
                x: box.framed ? 11 : 0
                y: box.framed ? 6 : 0
                width: parent.width - x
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
        }

        Loader {
            id: edited
            active: box.row !== null && box.row.editedLabel
            x: 12
            source: "BubbleEdited.qml"
        }

        BubbleFooter {
            id: footer
            visible: !box.bareMedia
            height: visible ? implicitHeight : 0
            width: parent.width
            row: box.row
            color: box.textColor
        }
    }
}
