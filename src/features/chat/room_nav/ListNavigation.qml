import QtQuick
import QtQuick.Window
import Kestrovane.Chat

// Carries out the room's navigation on its list: reports every change of the position, goes to the
// newest end, and brings a message into view (positioned, then a 350 ms ease-out move that places
// it 30 % of the way from the leading edge).
Item {
    id: binding

    required property MessageList list
    required property RoomNavigator nav

    // Frames left for a forward list to settle at its bottom while late rows change its extent.
    property int settleFrames: 0

    readonly property real startY: list.originY - list.topMargin
    readonly property real endY: Math.max(startY, list.originY + list.contentHeight + list.bottomMargin - list.height)

    // An empty list is at its newest end, whatever extent it reports before it is laid out. While the
    // newest row of a list running upwards is built, the way to the end is measured from it: the list's
    // extent is an estimate while rows above are not built, and pictures and cards change it late.
    function fromNewest() {
        if (list.count === 0)
            return 0
        const newest = list.room.reverseList ? list.itemAtIndex(0) : null
        if (newest)
            return Math.max(0, newest.y + newest.height + list.bottomMargin - list.height - list.contentY)
        return Math.max(0, endY - list.contentY)
    }
    function report() {
        if (list.placePending)
            return
        nav.onScroll(fromNewest(), Math.max(0, list.contentY - startY))
    }

    function toNewest(animated) {
        move.stop()
        glide.stop()
        if (!animated) {
            list.followNewest = true
            if (list.room.reverseList) {
                list.positionViewAtBeginning()
            } else {
                settleFrames = 6
                list.contentY = endY
            }
            return
        }
        // From far up the list first jumps to a screen and a half above the newest end, building only
        // the rows there, then glides the rest of the way. The glide aims at the newest end as it is
        // on each frame: rows built on the way change the list's extent, so a target worked out once
        // would leave the list short of its newest row, or past its content.
        list.followNewest = false
        const lead = list.height * 1.5
        if (endY - list.contentY > lead) {
            if (list.room.reverseList)
                list.positionViewAtBeginning()
            else
                list.positionViewAtEnd()
            list.contentY = Math.max(startY, endY - lead)
        }
        glide.fromY = list.contentY
        glide.start()
    }

    function bringIntoView(messageId, highlighted) {
        const row = list.room.rows.rowOfMessage(messageId)
        if (row < 0) {
            if (highlighted)
                nav.arrived()
            return
        }
        move.stop()
        list.followNewest = false
        list.positionViewAtIndex(row, ListView.Center)
        const item = list.itemAtIndex(row)
        if (item) {
            const target = list.room.reverseList ? item.y + item.height - list.height * 0.7
                                                 : item.y - list.height * 0.3
            move.duration = 350
            move.easing.type = Easing.OutQuad
            move.from = list.contentY
            move.to = Math.max(startY, Math.min(endY, target))
            move.arrive = highlighted
            move.start()
        } else if (highlighted) {
            nav.arrived()
        }
    }

    // The way down to the newest end: `t` eases from 0 to 1 over 280 ms; each step places the list
    // that part of the way from where it started to where the newest end lies now, and the end lands
    // on the newest row exactly.
    property real glideT: 0
    onGlideTChanged: if (glide.running) list.contentY = glide.fromY + (endY - glide.fromY) * glideT
    NumberAnimation {
        id: glide
        property real fromY: 0
        target: binding
        property: "glideT"
        from: 0
        to: 1
        duration: 280
        easing.type: Easing.OutCubic
        onFinished: binding.toNewest(false)
    }

    NumberAnimation {
        id: move
        property bool arrive: false
        target: binding.list
        property: "contentY"
        onFinished: {
            if (arrive) {
                arrive = false
                binding.nav.arrived()
            }
            binding.list.followNewest = binding.list.atNewest
        }
    }

    Connections {
        target: binding.list
        function onContentYChanged() { binding.report() }
        function onContentHeightChanged() { binding.report() }
        function onOriginYChanged() { binding.report() }
        function onBottomMarginChanged() { binding.report() }
        function onHeightChanged() { binding.report() }
        function onPlacePendingChanged() { binding.report() }
        // The reader's own scrolling takes over from the glide.
        function onMovementStarted() { glide.stop() }
    }

    Connections {
        target: binding.nav
        function onToNewestRequested() { binding.toNewest(false) }
        function onBringIntoView(messageId, highlighted) { binding.bringIntoView(messageId, highlighted) }
    }

    Connections {
        target: binding.nav.search
        function onBringIntoView(messageId) { binding.bringIntoView(messageId, false) }
    }

    // A forward list is brought back to its bottom on up to six frames.
    Connections {
        target: binding.list.Window.window
        enabled: binding.settleFrames > 0
        function onFrameSwapped() {
            binding.settleFrames -= 1
            if (Math.abs(binding.list.contentY - binding.endY) > 1)
                binding.list.contentY = binding.endY
        }
    }
}
