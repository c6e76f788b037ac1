import QtQuick
import Kestrovane.Chat

// A message row's reader avatars, loaded by the row's content (MessageRowContent) only when the row
// has readers; it reads the row through its loader.
MessageSeenAvatars {
    readonly property MessageRowContent host: parent ? parent.parent as MessageRowContent : null
    readonly property MessageRow row: host ? host.row : null

    readers: row ? row.readers : []
    moreCount: row ? row.moreReaders : 0
    moreNames: row ? row.moreReaderNames : ""
    onTapped: if (row.room.senderNamesShown) row.actions.seenByTapped(row.message)
}
