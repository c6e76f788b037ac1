import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Chat

// A call log: the status disc with its icon, the title (or the sender's name first, in chats that show
// names) and the duration and time. No gestures, footer or chips.
Item {
    id: log
    readonly property MessageBubble bubble: parent as MessageBubble
    readonly property MessageRow row: bubble ? bubble.row as MessageRow : null
    readonly property var info: row ? row.callLog : ({})
    readonly property bool mine: row !== null && row.isMine
    readonly property bool showSender: row !== null && row.firstInRun && !row.isMine && row.room.senderNamesShown
    readonly property color tone: info.color ? info.color : ChatColors.danger
    readonly property string detail: [showSender ? info.title : "", info.duration, row ? row.timeText : ""]
                                     .filter(part => part !== undefined && part !== "").join(" · ")

    objectName: "callLogCard"
    width: bubble ? bubble.width : 0
    height: (row && row.firstInRun ? 8 : 2) + card.height + 1

    Item {
        visible: !log.mine
        x: 8
        y: card.y
        width: 26
        height: 26
        UserAvatar {
            visible: log.row !== null && log.row.firstInRun
            radius: 13
            imageUrl: log.row ? log.row.message.sender.avatarUrl : ""
            displayName: log.row ? log.row.message.sender.displayName : ""
        }
    }

    Rectangle {
        id: card
        y: log.row && log.row.firstInRun ? 8 : 2
        x: log.mine ? log.width - 14 - width : 8 + 32
        width: Math.min(content.implicitWidth + 28, log.width - 54)
        height: content.implicitHeight + 16
        radius: 14
        color: ChatColors.cardSurface
        border.width: AppTheme.dark ? 0 : 1
        border.color: AppTheme.alpha(AppTheme.outlineVariant, 0.5)

        Row {
            id: content
            x: 12
            y: 8
            spacing: 12
            Rectangle {
                width: 38
                height: 38
                radius: 19
                color: AppTheme.alpha(log.tone, AppTheme.dark ? 0.22 : 0.14)
                AppIcon { anchors.centerIn: parent; name: log.info.icon ? log.info.icon : "phone"; size: 19; color: log.tone }
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 1
                Text {
                    objectName: "callTitle"
                    text: log.showSender ? (log.row ? log.row.message.sender.displayName : "") : (log.info.title ? log.info.title : "")
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.family: AppTheme.fontFamily
                    font.pixelSize: AppTheme.titleSmall.size
                    font.weight: Font.DemiBold
                    color: log.showSender && log.row ? log.row.senderColor : AppTheme.textPrimary
                }
                Text {
                    objectName: "callDetail"
                    text: log.detail
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.family: AppTheme.fontFamily
                    font.pixelSize: AppTheme.bodySmall.size
                    color: AppTheme.onSurfaceVariant
                }
            }
        }
    }
}
