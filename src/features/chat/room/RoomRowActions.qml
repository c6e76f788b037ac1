import QtQuick
import Kestrovane.Chat

// What the message list's rows report. The room answers reactions and swipes itself; menus, the hover
// bar, reply jumps, the user popup and the detail sheets connect here as they are built.
QtObject {
    // The row under the pointer (its message id), "" when none.
    property string hoveredId: ""
    // The room's navigation (highlight and search tints of the rows).
    property RoomNavigator nav: null
    // The room's message actions (selection, menu-open row, hover bar items).
    property RoomActions messageActions: null

    signal tapped(var message)
    signal longPressed(var message, point scenePos)
    signal doubleTapped(var message)
    signal contextMenuRequested(var message, point scenePos)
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
