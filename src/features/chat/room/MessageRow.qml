pragma ComponentBehavior: Bound
import QtQuick
import Kestrovane.Chat

// One row of the message list: a day or time divider (loaded), or a message: its bubble inside the
// swipe, the reader avatars under it, the hover and right-click reports. The message's parts are the
// row's own children, not a loaded content item: every item a row keeps is made with it and visited
// as the list moves. Loaded parts read the row through their loader (`parent.parent as MessageRow`).
Item {
    id: listRow

    required property ChatRoomController room
    required property RoomRowActions actions
    property bool wide: false
    required property int index
    required property int rowKind
    required property string rowKey
    required property string dividerText
    required property var message
    required property bool isMine
    required property bool firstInRun
    required property bool lastInRun
    required property var readers
    required property int moreReaders
    required property string moreReaderNames
    required property bool sent
    required property bool pending
    required property int bubbleLayout
    required property int bubbleBody
    required property string senderColor
    required property string timeText
    required property var reactions
    required property bool forwarded
    required property bool editedLabel
    required property bool isCard
    required property bool swipeable
    required property var callLog
    required property string previewText
    required property var sticker
    required property bool ownStyle
    required property bool hasQuote
    required property int rowShape

    readonly property bool isDivider: rowKind === 0
    readonly property bool isSystem: !isDivider && message.contentType === "system"
    // The pointer is over the row's selectable text, which keeps the hover from the row's own handler.
    property bool textHovered: false

    // A Ctrl+click on the row or on its text (wide windows): the message goes into the selection, or
    // out of it. A system line is never selected.
    function toggleSelected() {
        if (wide && !isDivider && !isSystem && actions.messageActions !== null)
            actions.messageActions.toggleSelection(message)
    }

    // A message in the bubble box holds everything it draws (its hover bar sits beside the box):
    // clipped, the search for what lies under the pointer passes the rows it is not over without
    // visiting their items, on every wheel notch and after every moved frame. Cards and call logs are
    // not clipped: their hover bar straddles the row's top edge.
    clip: !isDivider && rowShape !== BubbleDispatch.OtherRow
    objectName: isDivider ? "dividerRow" : "messageRow"
    implicitHeight: isDivider ? divider.height : swipe.height + seen.height
    height: implicitHeight

    Loader {
        id: divider
        active: listRow.isDivider
        width: listRow.width
        source: "DayDivider.qml"
    }

    // Rows scrolled away wait in the list's pool and come back for other messages: what the last
    // message left behind (a swipe, the pointer over its text, a tint's fade) goes with it.
    ListView.onPooled: {
        swipe.settle()
        textHovered = false
        tint.still = true
    }
    ListView.onReused: tint.still = false

    RowTint {
        id: tint
        width: listRow.width
        height: swipe.height
        rowActions: listRow.isDivider ? null : listRow.actions
        messageId: listRow.isDivider ? "" : listRow.message.id
        rowKey: listRow.rowKey
        locked: listRow.room.locked
    }

    SwipeToReply {
        id: swipe
        width: listRow.width
        height: bubble.height
        swipeEnabled: listRow.swipeable && !listRow.isDivider
        swipeRight: !listRow.isMine
        onReply: listRow.actions.swipedToReply(listRow.message)
        onHaptic: listRow.room.hapticTap()

        MessageBubble {
            id: bubble
            width: swipe.width
            row: listRow.isDivider ? null : listRow
            wideWindow: listRow.wide
            isCard: listRow.isCard
            bubbleLayout: listRow.bubbleLayout
            bubbleBody: listRow.bubbleBody
            plainText: listRow.rowShape === BubbleDispatch.TextRow
        }
    }

    // Made only for rows that have readers.
    Loader {
        id: seen
        anchors.top: swipe.bottom
        anchors.right: parent.right
        active: !listRow.isDivider && listRow.readers.length > 0
        source: "RowSeenAvatars.qml"
    }

    // Ctrl+click on the bubble's margin; the texts take their own presses and do the same (LinkableText).
    TapHandler {
        acceptedModifiers: Qt.ControlModifier
        enabled: listRow.wide && !listRow.isDivider && !listRow.isSystem
        onTapped: listRow.toggleSelected()
    }

    // The hover bar: beside a framed bubble, on the side away from the sender, level with a short
    // bubble and at the top of a tall one. Over a post card of a notification channel too (reacting and
    // replying there is what the channel allows, though its composer is locked): at the card's top right
    // edge (the card is centred with 14 px on each side and 6 px above).
    Loader {
        readonly property bool card: listRow.isCard
        readonly property Item beside: bubble.body
        x: beside ? (listRow.isMine ? beside.x - width - 6 : beside.x + beside.width + 6)
                  : parent.width - (card ? 14 + 18 : 18) - width
        y: beside ? beside.y + (beside.height <= 72 ? Math.round((beside.height - height) / 2) : 4)
                  : (card ? 6 - 8 : -8)
        z: 2
        active: listRow.wide && !listRow.isDivider && !listRow.isSystem && (card || !listRow.room.locked)
                && ((listRow.actions.hoveredId === listRow.rowKey && !listRow.actions.listMoving)
                    || listRow.actions.heldId === listRow.rowKey)
                && listRow.actions.messageActions !== null
        source: "../room_actions/HoverBar.qml"
    }

    // The row is hovered while the pointer is over it or over its text (a selectable text takes the
    // hover events from the handlers of the items around it).
    HoverHandler {
        id: rowHover
        enabled: !listRow.isDivider
    }
    readonly property bool pointerOn: rowHover.hovered || textHovered
    // Every row's hover bar reads the hovered row: while the list moves under a still pointer, the
    // rows passing under it claim nothing (no bar comes up then), and the one it rests on claims it
    // when the list stops.
    onPointerOnChanged: {
        if (pointerOn) {
            if (!actions.listMoving)
                actions.hoveredId = rowKey
        } else if (actions.hoveredId === rowKey) {
            actions.hoveredId = ""
        }
    }
    Connections {
        target: listRow.actions
        enabled: listRow.pointerOn
        function onListMovingChanged() {
            if (!listRow.actions.listMoving)
                listRow.actions.hoveredId = listRow.rowKey
        }
    }

    TapHandler {
        acceptedButtons: Qt.RightButton
        enabled: !listRow.isDivider && !listRow.isSystem
        onTapped: (point) => listRow.actions.contextMenuRequested(listRow.message, point.scenePosition)
    }
}
