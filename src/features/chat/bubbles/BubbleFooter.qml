import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Chat

// Under a bubble: the time, for own messages the sending clock or the sent check, and the reaction
// chips (own messages: chips first, time at the right edge; others: time first, chips at the right).
Item {
    id: footer

    property MessageRow row
    property color color
    readonly property bool mine: row !== null && row.isMine
    readonly property bool hasChips: chips.count > 0
    readonly property color faded: AppTheme.alpha(color, 0.5)

    objectName: "bubbleFooter"
    implicitWidth: (hasChips ? chips.implicitWidth + 8 : 0) + stamp.implicitWidth + 20
    implicitHeight: Math.max(chips.height, stamp.height) + 1 + 6
    height: implicitHeight

    ReactionRow {
        id: chips
        y: 1
        x: footer.mine ? 10 : footer.width - 10 - width
        reactions: footer.row ? footer.row.reactions : []
        onTapped: (key) => footer.row.actions.reactionChipTapped(footer.row.message, key)
    }

    Row {
        id: stamp
        y: 1
        x: footer.mine ? (footer.hasChips ? footer.width - 10 - width : 10) : 10
        spacing: 3
        layoutDirection: footer.mine ? Qt.RightToLeft : Qt.LeftToRight
        Text {
            objectName: "timeText"
            text: footer.row ? footer.row.timeText : ""
            textFormat: Text.PlainText
            font.family: AppTheme.fontFamily
            font.pixelSize: AppTheme.scaled(11)
            color: footer.faded
        }
        AppIcon {
            objectName: footer.row && footer.row.pending ? "pendingMark" : "sentMark"
            visible: footer.mine && footer.row !== null && (footer.row.pending || footer.row.sent)
            name: footer.row && footer.row.pending ? "clock" : "check"
            size: footer.row && footer.row.pending ? 11 : 12
            color: footer.faded
            anchors.verticalCenter: parent.verticalCenter
        }
    }
}
