pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Widgets
import Kestrovane.Chat

// The room's rows: newest at the bottom (index 0), notification channels from the top. Older pages
// load as the list nears its oldest row (the model's fetchMore).
ListView {
    id: view

    required property ChatRoomController room
    required property RoomRowActions actions
    property bool wide: false

    objectName: "messageList"
    model: room.rows
    verticalLayoutDirection: room.reverseList ? ListView.BottomToTop : ListView.TopToBottom
    boundsBehavior: Flickable.StopAtBounds
    cacheBuffer: 800
    // 8 px above the top row and 2 px under the bottom one, whichever way the list runs. Margins, not a
    // header and footer: Qt 6.4's ListView creates those in a context of its own, which a bound
    // component of this file refuses, so they never appeared and each layout pass warned again.
    topMargin: 8
    bottomMargin: 2

    // Kept at the newest row while the reader is there: rows that load or grow below keep it in view.
    property bool followNewest: true
    readonly property bool atNewest: room.reverseList ? atYEnd : atYBeginning
    onMovementEnded: followNewest = atNewest
    onMovingChanged: actions.listMoving = moving
    onContentHeightChanged: if (followNewest && room.reverseList) settle.restart()
    onCountChanged: if (followNewest && room.reverseList) settle.restart()
    // A bar taking or giving back height (the pinned banner, the selection bar) keeps the newest row whole.
    onHeightChanged: if (followNewest && room.reverseList) settle.restart()
    Timer {
        id: settle
        interval: 0
        onTriggered: if (view.followNewest) view.positionViewAtBeginning()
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
            const index = view.room.rows.rowOfKey(key)
            if (index < 0)
                return
            view.forceLayout()
            let item = view.itemAtIndex(index)
            if (!item) {
                view.positionViewAtIndex(index, ListView.Beginning)
                item = view.itemAtIndex(index)
            }
            if (item)
                view.contentY = item.y - view.keptOffset
        }
    }

    delegate: MessageRow {
        width: view.width
        room: view.room
        actions: view.actions
        wide: view.wide
    }

    // Dragging the scroll bar is no flick (no movement signals): it lets go of the newest row while
    // held, so that an older page landing meanwhile does not pull the list back down.
    ScrollBar.vertical: AppScrollBar {
        onPressedChanged: view.followNewest = pressed ? false : view.atNewest
    }
}
