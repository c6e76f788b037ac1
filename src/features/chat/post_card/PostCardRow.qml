import QtQuick
import Kestrovane.Chat

// A post of a notification channel, or a root post of a topic group, in the room's list: the post card
// centred, fed from the row and answering through the row's actions.
Item {
    id: slot
    readonly property MessageBubble bubble: parent as MessageBubble
    readonly property MessageRow row: bubble ? bubble.row as MessageRow : null
    readonly property var message: row ? row.message : null
    readonly property bool rootPost: row !== null && !(row.message.replyTo !== "")
    readonly property RoomNavigator nav: row ? row.actions.nav : null

    objectName: "postCardRow"
    width: bubble ? bubble.width : 0
    height: card.height + 12

    PostCard {
        id: card
        y: 6
        x: (slot.width - width) / 2
        width: slot.width - 28
        message: slot.message
        reactions: slot.row ? slot.row.reactions : []
        highlighted: slot.nav !== null && slot.message !== null && slot.nav.highlightId === slot.message.id && !slot.nav.highlightFading
        topicPost: slot.row !== null && slot.row.room.topicGroup
        showThread: slot.rootPost
        commentShown: slot.rootPost && slot.row !== null && !slot.row.room.locked
        // Worked out again at every change of the chat's messages: a comment (sent here, in the
        // thread or by someone else) is not a row of the list.
        thread: slot.row && slot.rootPost && slot.row.room.messages && slot.row.room.messages.revision >= 0
                ? PostCards.thread(slot.row.room.messages, slot.message.id) : ({})
        onTapped: if (slot.rootPost) slot.row.actions.threadOpened(slot.message)
        onLongPressed: (scenePos) => slot.row.actions.longPressed(slot.message, scenePos)
        onReactionTapped: (key) => slot.row.actions.reactionChipTapped(slot.message, key)
        onCommentRequested: slot.row.room.setReplyTo(slot.message)
        onThreadRequested: slot.row.actions.threadOpened(slot.message)
        onAvatarTapped: (scenePos) => slot.row.actions.avatarTapped(slot.message, scenePos)
        onCommentAvatarTapped: (comment, scenePos) => slot.row.actions.avatarTapped(comment, scenePos)
    }
}
