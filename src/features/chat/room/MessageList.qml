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
