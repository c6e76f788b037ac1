import QtQuick
import Kestrovane.Widgets
import Kestrovane.Chat

// The sender's picture beside the first of a run of others' messages. The bubbles load it only for
// those rows (RowPartLoader): every item a row keeps is visited each time the list moves.
UserAvatar {
    id: avatar
    readonly property MessageRow row: parent ? (parent as RowPartLoader).row : null

    radius: 13
    imageUrl: row !== null ? row.message.sender.avatarUrl : ""
    displayName: row !== null ? row.message.sender.displayName : ""
    tapAction: () => avatar.row.actions.avatarTapped(avatar.row.message, avatar.mapToItem(null, 13, 13))
}
