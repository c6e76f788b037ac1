import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Chat

// One comment of a post's thread preview: the avatar, the name and the text in one run ("Bình luận đã
// thu hồi" when recalled), then the time and "Trả lời".
Item {
    id: item

    required property var comment

    signal avatarTapped(point scenePos)

    objectName: "postComment"
    height: Math.max(22, column.height)

    UserAvatar {
        id: avatar
        radius: 11
        imageUrl: item.comment ? item.comment.sender.avatarUrl : ""
        displayName: item.comment ? item.comment.sender.displayName : ""
        tapAction: () => item.avatarTapped(avatar.mapToItem(null, 11, 11))
    }
    Column {
        id: column
        x: 30
        width: item.width - x
        spacing: 2
        Text {
            objectName: "postCommentText"
            width: parent.width
            wrapMode: Text.Wrap
            textFormat: Text.RichText
            font.family: AppTheme.fontFamily
            font.pixelSize: AppTheme.bodySmall.size
            color: AppTheme.textPrimary
            text: item.comment ? PostCards.commentRun(item.comment) : ""
        }
        Row {
            spacing: 12
            Text {
                text: item.comment ? PostCards.timeText(item.comment) : ""
                textFormat: Text.PlainText
                font.family: AppTheme.fontFamily
                font.pixelSize: AppTheme.scaled(10)
                color: AppTheme.alpha(AppTheme.onSurfaceVariant, 0.65)
            }
            Row {
                spacing: 3
                AppIcon { name: "reply"; size: 11; color: AppTheme.alpha(AppTheme.onSurfaceVariant, 0.65); anchors.verticalCenter: parent.verticalCenter }
                Text {
                    text: "Trả lời"
                    textFormat: Text.PlainText
                    font.family: AppTheme.fontFamily
                    font.pixelSize: AppTheme.scaled(11)
                    font.weight: Font.DemiBold
                    color: AppTheme.alpha(AppTheme.onSurfaceVariant, 0.65)
                }
            }
        }
    }
}
