import QtQuick
import Kestrovane.Theme
import Kestrovane.Chat

// Under a bubble: the time, for own messages the sending clock or the sent check (one picture,
// BubbleStamp), and the reaction chips (own messages: chips first, time at the right edge; others:
// time first, chips at the right). The chips are made only for messages that have some.
Item {
    id: footer

    property MessageRow row
    property color color
    readonly property bool mine: row !== null && row.isMine
    // The chips' own size (the loader's follows it, and moving the loader resizes it again).
    readonly property real chipsWidth: chips.item ? (chips.item as Item).width : 0
    readonly property real chipsHeight: chips.item ? (chips.item as Item).height : 0
    readonly property bool hasChips: chips.item !== null
    readonly property color faded: AppTheme.alpha(color, 0.5)
    // The time with its mark: own messages carry the mark before the time.
    readonly property real stampWidth: stamp.implicitWidth
    readonly property real stampHeight: stamp.implicitHeight
    readonly property real stampX: mine && hasChips ? width - 10 - stampWidth : 10

    objectName: "bubbleFooter"
    implicitWidth: (hasChips ? chipsWidth + 8 : 0) + stampWidth + 20
    implicitHeight: Math.max(chipsHeight, stampHeight) + 1 + 6
    height: implicitHeight

    RowPartLoader {
        id: chips
        active: footer.row !== null && footer.row.reactions.length > 0
        y: 1
        x: footer.mine ? 10 : footer.width - 10 - footer.chipsWidth
        row: footer.row
        source: "FooterChips.qml"
    }

    BubbleStamp {
        id: stamp
        objectName: "bubbleStamp"
        x: footer.stampX
        y: 1
        width: implicitWidth
        height: implicitHeight
        text: footer.row ? footer.row.timeText : ""
        font.family: AppTheme.fontFamily
        font.pixelSize: AppTheme.scaled(11)
        color: footer.faded
        mark: !footer.mine || footer.row === null ? "" : footer.row.pending ? "clock" : footer.row.sent ? "check" : ""
        markSize: footer.row && footer.row.pending ? 11 : 12
    }
}
