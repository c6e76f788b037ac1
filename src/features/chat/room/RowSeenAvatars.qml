import QtQuick
import Kestrovane.Chat

// A message row's reader avatars, loaded by the message row only when the row
// has readers; it reads the row through its loader.
MessageSeenAvatars {
    readonly property MessageRow row: parent ? parent.parent as MessageRow : null

    readers: row ? row.readers : []
    moreCount: row ? row.moreReaders : 0
    moreNames: row ? row.moreReaderNames : ""
    onTapped: if (row.room.senderNamesShown) row.actions.seenByTapped(row.message)
}
