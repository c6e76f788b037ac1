import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Topics

// The post at the top of the thread: sender, time, "Bài viết gốc", body and reactions. A tap or a
// long press opens its action sheet.
Rectangle {
    id: card

    property topicItem item
    property TopicThread thread
    property var router
    signal menuRequested()
    signal avatarTapped(point scenePos)
    signal imageOpened(string url)

    objectName: "topicRootCard"
    implicitHeight: column.implicitHeight + 28
    radius: 16
    color: AppTheme.dark ? AppTheme.surfaceContainerHigh : AppTheme.surface
    border.width: 1
    border.color: AppTheme.divider

    TapHandler {
        onTapped: card.menuRequested()
        onLongPressed: card.menuRequested()
    }
    FocusableArea { anchors.fill: parent; radius: card.radius; name: "Bài viết gốc"; onActivated: card.menuRequested() }

    Rectangle {
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 10
        width: badge.implicitWidth + 12
        height: badge.implicitHeight + 4
        radius: 6
        color: AppTheme.alpha(AppTheme.brand, 0.1)
        Text {
            id: badge
            anchors.centerIn: parent
            text: "Bài viết gốc"
            textFormat: Text.PlainText
            font.family: AppTheme.fontFamily
            font.pixelSize: AppTheme.scaled(10)
            font.bold: true
            color: AppTheme.brand
        }
    }

    Column {
        id: column
        x: 14
        y: 14
        width: card.width - 28
        spacing: 10

        Row {
            spacing: 10
            width: parent.width - 80
            UserAvatar {
                id: avatar
                radius: 16
                imageUrl: card.item.avatarUrl
                displayName: card.item.senderName
                tapAction: () => card.avatarTapped(avatar.mapToItem(null, avatar.width / 2, avatar.height / 2))
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 42
                Text {
                    width: parent.width
                    text: card.item.senderName
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.family: AppTheme.fontFamily
                    font.pixelSize: AppTheme.scaled(14)
                    font.bold: true
                    color: AppTheme.textPrimary
                }
                Text {
                    text: card.item.timeText
                    textFormat: Text.PlainText
                    font.family: AppTheme.fontFamily
                    font.pixelSize: AppTheme.scaled(11)
                    color: AppTheme.textSecondary
                }
            }
        }
        Text {
            objectName: "topicRootRecalled"
            visible: card.item.recalled
            text: "Tin nhắn đã được thu hồi"
            textFormat: Text.PlainText
            font.family: AppTheme.fontFamily
            font.pixelSize: AppTheme.bodyMedium.size
            font.italic: true
            color: AppTheme.textSecondary
        }
        TopicBody {
            width: parent.width
            visible: !card.item.recalled
            item: card.item
            thread: card.thread
            router: card.router
            onImageOpened: (u) => card.imageOpened(u)
        }
        TopicReactionChips {
            width: parent.width
            reactions: card.item.reactions
            onTapped: (key) => { if (card.thread) card.thread.react(card.item.id, key) }
        }
    }
}
