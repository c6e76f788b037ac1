pragma ComponentBehavior: Bound
import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Chat

// A post drawn as a full-width card: the bot mark (or, for a topic post, the sender's avatar), the
// name ("Bot Thông báo" when empty) and time, the content by type, the reaction chips and, for a root
// post, the thread preview with its count and comment button. Self-contained: what it shows comes in
// through its properties, what the user does leaves through its signals.
Rectangle {
    id: card

    required property var message
    required property var reactions          // [{key, glyph, count}], in the order keys first occur
    required property bool highlighted
    required property bool topicPost
    required property bool showThread
    required property bool commentShown      // the comment button is offered
    required property var thread             // PostCards.thread(…) of the post

    signal tapped()
    signal longPressed(point scenePos)
    signal reactionTapped(string key)
    signal commentRequested()
    signal threadRequested()
    signal avatarTapped(point scenePos)
    signal commentAvatarTapped(var comment, point scenePos)

    readonly property color nameColor: topicPost ? AppTheme.textPrimary : ChatColors.accent

    objectName: "postCard"
    height: column.height + 24
    radius: 14
    border.width: 1
    border.color: AppTheme.alpha(AppTheme.outlineVariant, 0.6)
    color: highlighted ? AppTokens.searchHighlight(AppTheme.dark) : ChatColors.cardSurface
    Behavior on color { ColorAnimation { duration: 300 } }

    TapHandler {
        onTapped: card.tapped()
        onLongPressed: card.longPressed(point.scenePosition)
    }

    Column {
        id: column
        x: 12
        y: 12
        width: card.width - 24
        spacing: 10

        Item {
            width: parent.width
            height: 26
            Rectangle {
                id: botMark
                visible: !card.topicPost
                width: 26
                height: 26
                radius: 8
                color: ChatColors.accent
                AppIcon { anchors.centerIn: parent; name: "chip"; size: 16; color: ChatColors.onPill }
            }
            UserAvatar {
                id: avatar
                visible: card.topicPost
                radius: 13
                imageUrl: card.message ? card.message.sender.avatarUrl : ""
                displayName: card.message ? card.message.sender.displayName : ""
                tapAction: () => card.avatarTapped(avatar.mapToItem(null, 13, 13))
            }
            Text {
                id: name
                objectName: "postSenderName"
                x: 34
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, parent.width - x - stamp.implicitWidth - 8)
                text: card.message ? PostCards.senderName(card.message) : ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.family: AppTheme.fontFamily
                font.pixelSize: AppTheme.scaled(13)
                font.bold: true
                color: card.nameColor
            }
            Text {
                id: stamp
                x: card.topicPost ? name.x + name.width + 8 : parent.width - width
                anchors.verticalCenter: parent.verticalCenter
                text: card.message ? PostCards.timeText(card.message) : ""
                textFormat: Text.PlainText
                font.family: AppTheme.fontFamily
                font.pixelSize: AppTheme.scaled(11)
                color: card.topicPost ? AppTheme.alpha(AppTheme.onSurfaceVariant, 0.7) : AppTheme.onSurfaceVariant
            }
        }

        PostContent {
            width: parent.width
            message: card.message
        }

        Flow {
            objectName: "postReactions"
            visible: card.reactions.length > 0
            width: parent.width
            spacing: 6
            Repeater {
                model: card.reactions
                delegate: Rectangle {
                    id: chip
                    required property var modelData
                    width: chipRow.implicitWidth + 16
                    height: chipRow.implicitHeight + 6
                    radius: height / 2
                    color: AppTheme.alpha(ChatColors.accent, AppTheme.dark ? 0.15 : 0.1)
                    border.width: 1
                    border.color: AppTheme.alpha(ChatColors.accent, 0.25)
                    Accessible.role: Accessible.Button
                    Accessible.name: chip.modelData.glyph + " " + chip.modelData.count
                    Row {
                        id: chipRow
                        x: 8
                        y: 3
                        spacing: 4
                        EmojiGlyph { emoji: chip.modelData.glyph; size: 14; anchors.verticalCenter: parent.verticalCenter }
                        Text {
                            objectName: "postReactionCount"
                            text: chip.modelData.count
                            textFormat: Text.PlainText
                            font.pixelSize: AppTheme.labelMedium.size
                            font.weight: Font.DemiBold
                            color: ChatColors.accent
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }
                    TapHandler { onTapped: card.reactionTapped(chip.modelData.key) }
                }
            }
        }

        PostThread {
            visible: card.showThread
            width: parent.width
            thread: card.thread
            commentShown: card.commentShown
            onThreadRequested: card.threadRequested()
            onCommentRequested: card.commentRequested()
            onAvatarTapped: (comment, scenePos) => card.commentAvatarTapped(comment, scenePos)
        }
    }
}
