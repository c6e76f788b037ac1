import QtQuick
import Kestrovane.Widgets
import Kestrovane.Chat

// The sender's picture beside the first of a run of others' messages. FramedBubble loads it only for
// those rows: every item a row keeps is visited each time the list moves.
UserAvatar {
    id: avatar
    readonly property FramedBubble frame: parent ? parent.parent as FramedBubble : null

    radius: 13
    imageUrl: frame !== null && frame.message ? frame.message.sender.avatarUrl : ""
    displayName: frame !== null && frame.message ? frame.message.sender.displayName : ""
    tapAction: () => avatar.frame.row.actions.avatarTapped(avatar.frame.message, avatar.mapToItem(null, 13, 13))
}
