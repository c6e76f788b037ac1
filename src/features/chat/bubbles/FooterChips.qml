import QtQuick
import Kestrovane.Chat

// A bubble footer's reaction chips. Loaded by BubbleFooter only for messages that have reactions; it
// reads the footer through its loader.
ReactionRow {
    id: chips
    readonly property BubbleFooter footer: parent ? parent.parent as BubbleFooter : null

    reactions: footer && footer.row ? footer.row.reactions : []
    onTapped: (key) => chips.footer.row.actions.reactionChipTapped(chips.footer.row.message, key)
}
