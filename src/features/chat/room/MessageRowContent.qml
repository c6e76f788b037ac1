import QtQuick
import Kestrovane.Chat

// A message row: the bubble (or post card) inside the swipe, the reader avatars under it, the hover
// and right-click reports. Loaded by MessageRow.
Item {
    id: content
    readonly property MessageRow row: parent ? parent.parent as MessageRow : null
    readonly property bool isSystem: row !== null && row.message.contentType === "system"

    objectName: "messageRow"
    width: row ? row.width : 0
    height: swipe.height + (seen.item ? seen.height : 0)

    RowTint {
        width: parent.width
        height: swipe.height
        row: content.row
    }

    SwipeToReply {
        id: swipe
        width: parent.width
        swipeEnabled: content.row !== null && content.row.swipeable
        swipeRight: content.row !== null && !content.row.isMine
        onReply: content.row.actions.swipedToReply(content.row.message)
        onHaptic: content.row.room.hapticTap()

        MessageBubble {
            id: bubble
            width: swipe.width
            row: content.row
        }
    }

    // Made only for rows that have readers: every item a row keeps is visited as the list moves.
    Loader {
        id: seen
        anchors.top: swipe.bottom
        anchors.right: parent.right
        active: content.row !== null && content.row.readers.length > 0
        source: "RowSeenAvatars.qml"
    }

    // Ctrl+click on the bubble's margin; the texts take their own presses and do the same (LinkableText).
    TapHandler {
        acceptedModifiers: Qt.ControlModifier
        enabled: content.row !== null && content.row.wide && !content.isSystem
        onTapped: content.row.toggleSelected()
    }

    // The hover bar: beside a framed bubble, on the side away from the sender, level with a short
    // bubble and at the top of a tall one. Over a post card of a notification channel too (reacting and
    // replying there is what the channel allows, though its composer is locked): at the card's top right
    // edge (the card is centred with 14 px on each side and 6 px above).
    Loader {
        readonly property bool card: content.row !== null && content.row.isCard
        readonly property Item beside: bubble.body
        x: beside ? (content.row.isMine ? beside.x - width - 6 : beside.x + beside.width + 6)
                  : parent.width - (card ? 14 + 18 : 18) - width
        y: beside ? beside.y + (beside.height <= 72 ? Math.round((beside.height - height) / 2) : 4)
                  : (card ? 6 - 8 : -8)
        z: 2
        active: content.row !== null && content.row.wide && !content.isSystem && (card || !content.row.room.locked)
                && ((content.row.actions.hoveredId === content.row.rowKey && !content.row.actions.listMoving)
                    || content.row.actions.heldId === content.row.rowKey)
                && content.row.actions.messageActions !== null
        source: "../room_actions/HoverBar.qml"
    }

    // The row is hovered while the pointer is over it or over its text (a selectable text takes the
    // hover events from the handlers of the items around it).
    HoverHandler { id: rowHover }
    readonly property bool pointerOn: rowHover.hovered || (row !== null && row.textHovered)
    onPointerOnChanged: {
        if (!content.row)
            return
        if (pointerOn)
            content.row.actions.hoveredId = content.row.rowKey
        else if (content.row.actions.hoveredId === content.row.rowKey)
            content.row.actions.hoveredId = ""
    }

    TapHandler {
        acceptedButtons: Qt.RightButton
        enabled: !content.isSystem
        onTapped: (point) => content.row.actions.contextMenuRequested(content.row.message, point.scenePosition)
    }
}
