import QtQuick
import Kestrovane.Theme
import Kestrovane.Chat

// A workflow card in the message list, on the sender's side: 8 px from the left for own messages and
// 40 px for others', 14 px from the right, 8 px above the first message of a run (2 px otherwise) and
// 1 px below. No avatar, name line, gestures, footer or reactions. Reads its bubble through the loader.
Item {
    id: host
    readonly property MessageBubble bubble: parent as MessageBubble
    readonly property MessageRow row: bubble ? bubble.row as MessageRow : null
    readonly property bool mine: row !== null && row.isMine

    objectName: "workflowCardBubble"
    width: bubble ? bubble.width : 0
    height: (row && row.firstInRun ? 8 : 2) + card.height + 1

    WorkflowCard {
        id: cardModel
        message: host.row ? host.row.message : undefined
        isMine: host.mine
        showSender: host.row !== null && host.row.firstInRun && !host.row.isMine && host.row.room.senderNamesShown
        dark: AppTheme.dark
    }

    ActionCard {
        id: card
        card: cardModel
        y: host.row && host.row.firstInRun ? 8 : 2
        width: Math.max(0, Math.min(340, host.width - (host.mine ? 8 : 40) - 14))
        x: host.mine ? host.width - 14 - width : 40
        onRouteRequested: (route) => { if (host.row) host.row.actions.routeRequested(route) }
    }
}
