import QtQuick
import Kestrovane.Theme
import Kestrovane.Chat

// The reaction chips of a picture or video without a caption, floating over its bottom edge in a dark
// pill (which may reach past the picture).
Item {
    id: pill

    property MessageRow row

    objectName: "floatingReactions"
    width: chips.width + 8
    height: chips.height + 4

    Rectangle {
        y: 1
        width: parent.width
        height: parent.height
        radius: 20
        color: AppTheme.alpha(ChatColors.mediaInk, 0.2)
    }
    Rectangle {
        anchors.fill: parent
        radius: 20
        color: AppTheme.alpha(ChatColors.mediaInk, 0.6)
    }
    ReactionRow {
        id: chips
        x: 4
        y: 2
        reactions: pill.row ? pill.row.reactions : []
        onTapped: (key) => pill.row.actions.reactionChipTapped(pill.row.message, key)
    }
    // The chips' light text over the dark pill.
    Binding {
        target: chips
        property: "onMedia"
        value: true
    }
}
