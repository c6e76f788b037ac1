pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Window
import QtQuick.Controls.Basic
import Qt.labs.qmlmodels
import Kestrovane.Widgets
import Kestrovane.Chat

// The room's rows: newest at the bottom (index 0), notification channels from the top. Older pages
// load as the list nears its oldest row (the room's navigation, told of every move).
ListView {
    id: view

    required property ChatRoomController room
    required property RoomRowActions actions
    property bool wide: false

    objectName: "messageList"
    model: room.rows
    verticalLayoutDirection: room.reverseList ? ListView.BottomToTop : ListView.TopToBottom
    boundsBehavior: Flickable.StopAtBounds
    // Rows made ahead of the view, a few each way: every row alive is visited again by the renderer at
    // each moved frame, so a long reach costs every frame; rows of a kind the pool lacks are still made
    // ahead in idle time.
    cacheBuffer: 320
    // Rows scrolled away are kept for the rows coming into view: a text row's items are made once.
    reuseItems: true
    // 8 px above the top row and 2 px under the bottom one, whichever way the list runs. Margins, not a
    // header and footer: Qt 6.4's ListView creates those in a context of its own, which a bound
    // component of this file refuses, so they never appeared and each layout pass warned again.
    topMargin: 8
    bottomMargin: 2 + coveredBottom
    // What lies over the list's foot (the selection bar).
    property real coveredBottom: 0

    // Kept at the newest row while the reader is there: rows that load or grow below keep it in view.
    property bool followNewest: true
    readonly property bool atNewest: room.reverseList ? atYEnd : atYBeginning
    onMovementEnded: followNewest = atNewest
    onMovingChanged: actions.listMoving = moving
    onContentHeightChanged: if (followNewest && room.reverseList) settle.restart()
    onCountChanged: if (followNewest && room.reverseList) settle.restart()
    // A bar taking or giving back height (the pinned banner) keeps the newest row whole.
    onHeightChanged: if (followNewest && room.reverseList) settle.restart()
    Timer {
        id: settle
        interval: 0
        onTriggered: if (view.followNewest) view.positionViewAtBeginning()
    }

    // Over the rows, all the content and a view's height beyond each end: as the list moves, its
    // visible part is repainted as one rectangle. (The list is gone first when a room closes, while
    // its rows still move.)
    RepaintArea {
        parent: view.contentItem
        z: 100
        x: view ? view.originX : 0
        y: view ? view.originY - view.height : 0
        width: view ? view.width : 0
        height: view ? view.contentHeight + 2 * view.height : 0
    }

    // The keyboard: Tab or Up from the composer comes onto the newest message; Up and Down move over
    // the messages (dividers and system lines are passed over), with a ring on the row; Enter, the
    // menu key or Shift+F10 open the row's menu; Escape, or Down past the newest, go back to the
    // composer (`leaveRequested`). The list's own key navigation is off: it would stop on dividers.
    signal leaveRequested()
    activeFocusOnTab: true
    keyNavigationEnabled: false
    // The list hands its focus on to its current row.
    // Kept by hand rather than bound: coming onto a row (below) changes the current item and the focus,
    // which this reads, while its own change is still being told.
    property bool keyFocused: false
    function updateKeyFocused() {
        const focused = activeFocus && (Window.activeFocusItem === view || Window.activeFocusItem === currentItem)
        if (focused !== keyFocused)
            keyFocused = focused
    }
    onActiveFocusChanged: updateKeyFocused()
    onCurrentItemChanged: updateKeyFocused()
    // Through the list's own attached window, which goes with the list: a handler on the window itself
    // outlived a list being taken down and ran in its dead context.
    Window.onActiveFocusItemChanged: updateKeyFocused()
    readonly property int upStep: room.reverseList ? 1 : -1

    Binding {
        target: view.actions
        property: "focusedKey"
        value: view.keyFocused && view.currentItem ? (view.currentItem as MessageRow).rowKey : ""
    }

    // A row the keyboard stops on: a message with a menu.
    function stopsOn(index) {
        const item = itemAtIndex(index) as MessageRow
        return item !== null && !item.isDivider && item.message.contentType !== "system"
    }
    // The next stop from `from` (exclusive) in steps of `step`, or -1; rows are made as they are passed.
    function nextStop(from, step) {
        for (let i = from + step; i >= 0 && i < count; i += step) {
            positionViewAtIndex(i, ListView.Contain)
            if (stopsOn(i))
                return i
        }
        return -1
    }
    function focusRow(index) {
        currentIndex = index
        positionViewAtIndex(index, ListView.Contain)
        followNewest = atNewest
    }
    // Onto the newest message (or, read from the top, the first one in view).
    function enterFromKeyboard() {
        forceActiveFocus(Qt.OtherFocusReason)
        const start = room.reverseList ? -1 : Math.max(-1, indexAt(width / 2, contentY + 1) - 1)
        const first = nextStop(start, 1)
        if (first >= 0)
            focusRow(first)
    }
    function rowInView(index) {
        const item = itemAtIndex(index)
        return item !== null && item.y + item.height > contentY && item.y < contentY + height
    }
    onKeyFocusedChanged: {
        if (keyFocused && !(currentIndex >= 0 && stopsOn(currentIndex) && rowInView(currentIndex)))
            enterFromKeyboard()
    }
    Connections {
        target: view.actions
        function onListFocusRequested() { view.enterFromKeyboard() }
    }

    Keys.onPressed: (event) => {
        const plain = (event.modifiers & (Qt.ControlModifier | Qt.AltModifier | Qt.MetaModifier)) === 0
        if (!plain)
            return
        if (event.key === Qt.Key_Up || event.key === Qt.Key_Down) {
            const step = event.key === Qt.Key_Up ? view.upStep : -view.upStep
            const next = view.nextStop(view.currentIndex, step)
            if (next >= 0)
                view.focusRow(next)
            else if (event.key === Qt.Key_Down && view.room.reverseList)
                view.leaveRequested()
            else
                view.positionViewAtIndex(view.currentIndex, ListView.Contain)
            event.accepted = true
        } else if (event.key === Qt.Key_Escape) {
            view.leaveRequested()
            event.accepted = true
        } else if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Menu
                   || (event.key === Qt.Key_F10 && (event.modifiers & Qt.ShiftModifier))) {
            const row = view.currentItem as MessageRow
            if (row && view.stopsOn(view.currentIndex)) {
                // At the bubble: the start of others' messages, the end of one's own.
                const at = row.mapToItem(null, row.isMine ? Math.max(0, row.width - 240) : 48, Math.min(row.height / 2, 24))
                view.actions.keyMenuRequested(row.message, at)
            }
            event.accepted = true
        }
    }

    // Older rows arriving above the shown ones (a forward list's older page, index 0 on) keep the row at
    // the top edge where it is. ListView keeps its own top edge instead when the oldest row is in view,
    // which showed the new page's first row (a day divider) and lost the reader's place at every page.
    property string keptKey: ""
    property real keptOffset: 0
    Connections {
        target: view.room.reverseList ? null : view.room.rows
        function onRowsAboutToBeInserted(parent, first, last) {
            view.keptKey = ""
            if (first !== 0 || view.count === 0)
                return
            // The first message at the top edge: a divider there may go (its day gets older rows).
            const top = view.indexAt(view.width / 2, view.contentY + view.topMargin + 1)
            let item = null
            for (let i = Math.max(0, top); top >= 0 && i < top + 4 && !item; ++i) {
                const row = view.itemAtIndex(i) as MessageRow
                if (row && !row.isDivider)
                    item = row
            }
            if (item) {
                view.keptKey = item.rowKey
                view.keptOffset = item.y - view.contentY
            }
        }
        function onRowsInserted(parent, first, last) {
            const key = view.keptKey
            view.keptKey = ""
            if (first !== 0 || key === "")
                return
            // The view may hear of the rows after this handler (it is told by its own connection to the
            // model, which can come second): the place is then restored once it has laid them out.
            if (view.count !== view.room.rows.count) {
                view.laterKey = key
                laterPlace.restart()
            } else {
                view.restorePlace(key, view.keptOffset)
            }
        }
    }
    // Until then the list shows the new page's top for a moment: that is no place of the reader's.
    property string laterKey: ""
    readonly property bool placePending: laterKey !== ""
    Timer {
        id: laterPlace
        interval: 0
        onTriggered: {
            view.restorePlace(view.laterKey, view.keptOffset)
            view.laterKey = ""
        }
    }
    function restorePlace(key, offset) {
        const index = room.rows.rowOfKey(key)
        if (index < 0)
            return
        forceLayout()
        let item = itemAtIndex(index)
        if (!item) {
            positionViewAtIndex(index, ListView.Beginning)
            item = itemAtIndex(index)
        }
        if (item)
            contentY = item.y - offset
    }

    // One delegate per kind of row: the list reuses a row scrolled away only for a row of its kind, which
    // keeps the parts it has made (a text row stays a text row). The three rows are alike on purpose: the
    // list's pool tells rows apart by the component that made them, so one shared component would mix them.
    delegate: DelegateChooser {
        role: "rowShape"
        DelegateChoice {
            roleValue: BubbleDispatch.TextRow
            MessageRow {
                width: view.width
                room: view.room
                actions: view.actions
                wide: view.wide
            }
        }
        DelegateChoice {
            roleValue: BubbleDispatch.FramedRow
            MessageRow {
                width: view.width
                room: view.room
                actions: view.actions
                wide: view.wide
            }
        }
        DelegateChoice {
            MessageRow {
                width: view.width
                room: view.room
                actions: view.actions
                wide: view.wide
            }
        }
    }

    // Dragging the scroll bar is no flick (no movement signals): it lets go of the newest row while
    // held, so that an older page landing meanwhile does not pull the list back down.
    ScrollBar.vertical: AppScrollBar {
        onPressedChanged: view.followNewest = pressed ? false : view.atNewest
    }
}
