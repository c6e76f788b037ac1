import QtQuick
import Kestrovane.Chat

// A bubble footer's reaction chips. Loaded only for messages that have reactions; it reads the row
// through its loader (RowPartLoader).
ReactionRow {
    id: chips
    readonly property MessageRow row: parent ? (parent as RowPartLoader).row : null

    reactions: row !== null ? row.reactions : []
    onTapped: (key) => chips.row.actions.reactionChipTapped(chips.row.message, key)
}
