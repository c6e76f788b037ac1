import QtQuick
import Kestrovane.Chat

// What the message list's rows report. The room answers reactions and swipes itself; menus, the hover
// bar, reply jumps, the user popup and the detail sheets connect here as they are built.
QtObject {
    id: rowActions

    // The row under the pointer (its message id), "" when none.
    property string hoveredId: ""
    // The row whose hover bar has a popup open: its bar stays while the pointer is over the popup.
    property string heldId: ""
    // The list is moving (a flick, a drag or the wheel): no hover bar comes up over the rows passing
    // under a still pointer, only over the one it rests on.
    property bool listMoving: false

    // The row the keyboard is on while the list has the focus (its key), "" otherwise.
    property string focusedKey: ""

    // Lets go of a held row once the popup's own closing is over (its bar may go with it).
    function release(key) {
        releasing = key
        releaseTimer.restart()
    }
    property string releasing: ""
    readonly property Timer releaseTimer: Timer {
        interval: 0
        onTriggered: if (rowActions.heldId === rowActions.releasing) rowActions.heldId = ""
    }
    // The room's navigation (highlight and search tints of the rows).
    property RoomNavigator nav: null
    // The room's message actions (selection, menu-open row, hover bar items).
    property RoomActions messageActions: null

    signal tapped(var message)
    signal longPressed(var message, point scenePos)
    signal doubleTapped(var message)
    signal contextMenuRequested(var message, point scenePos)
    // The menu key (or Enter, Shift+F10) on the row the keyboard is on: its menu, never a link's.
    signal keyMenuRequested(var message, point scenePos)
    // Up from the composer with nowhere further to go: the keyboard moves into the list.
    signal listFocusRequested()
    signal linkContextMenuRequested(string url, point scenePos)
    signal replyQuoteTapped(string messageId)
    signal avatarTapped(var message, point scenePos)
    signal mentionTapped(string name)
    signal editedTapped(var message)
    signal reactionTapped(string messageId, string key)
    signal reactionChipTapped(var message, string key)
    signal seenByTapped(var message)
    signal swipedToReply(var message)
    signal threadOpened(var message)
    // A card's open button: the record's page to push ("/tasks/<id>", "/leaves/<id>", …).
    signal routeRequested(string route)
}
