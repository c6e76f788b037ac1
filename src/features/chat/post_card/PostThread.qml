pragma ComponentBehavior: Bound
import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Chat

// Under a root post: a divider, the last three comments ("Xem thêm n phản hồi…" above them when there
// are more), the reply count and the comment button.
Column {
    id: section

    property var thread: ({})
    property bool commentShown: false
    readonly property int count: thread.count !== undefined ? thread.count : 0

    signal threadRequested()
    signal commentRequested()
    signal avatarTapped(var comment, point scenePos)

    objectName: "postThread"
    spacing: 6

    Rectangle { width: parent.width; height: 1; color: AppTheme.divider }

    Item {
        objectName: "postThreadPreview"
        visible: section.count > 0
        width: parent.width
        height: visible ? preview.height + 4 : 0
        Column {
            id: preview
            width: parent.width
            spacing: 8
            Text {
                objectName: "postThreadMore"
                visible: text !== ""
                text: section.thread.moreText !== undefined ? section.thread.moreText : ""
                textFormat: Text.PlainText
                font.family: AppTheme.fontFamily
                font.pixelSize: AppTheme.scaled(12)
                font.weight: Font.Medium
                color: AppTheme.alpha(ChatColors.accent, 0.75)
            }
            Repeater {
                model: section.thread.comments !== undefined ? section.thread.comments : []
                delegate: PostComment {
                    required property var modelData
                    width: preview.width
                    comment: modelData
                    onAvatarTapped: (scenePos) => section.avatarTapped(modelData, scenePos)
                }
            }
        }
        TapHandler { onTapped: section.threadRequested() }
    }

    Item {
        width: parent.width
        height: Math.max(countText.implicitHeight, commentButton.height)

        Text {
            id: countText
            objectName: "postThreadCount"
            visible: section.count > 0
            anchors.verticalCenter: parent.verticalCenter
            text: section.thread.countText !== undefined ? section.thread.countText : ""
            textFormat: Text.PlainText
            font.family: AppTheme.fontFamily
            font.pixelSize: AppTheme.labelMedium.size
            font.weight: Font.DemiBold
            color: ChatColors.accent
            TapHandler { onTapped: section.threadRequested() }
            FocusableArea { anchors.fill: parent; name: countText.text; radius: 4; onActivated: section.threadRequested() }
        }
        Text {
            id: separator
            visible: section.count > 0 && section.commentShown
            x: countText.width
            anchors.verticalCenter: parent.verticalCenter
            text: "  ·  "
            textFormat: Text.PlainText
            font.family: AppTheme.fontFamily
            font.pixelSize: AppTheme.bodySmall.size
            color: AppTheme.alpha(ChatColors.accent, 0.75)
        }
        Item {
            id: commentButton
            visible: section.commentShown
            x: section.count > 0 ? separator.x + separator.width : 0
            width: commentRow.width
            height: commentRow.height
            Row {
                id: commentRow
                spacing: 4
                AppIcon { name: "chat"; size: 14; color: AppTheme.alpha(ChatColors.accent, 0.75); anchors.verticalCenter: parent.verticalCenter }
                Text {
                    objectName: "postCommentButton"
                    text: section.thread.commentText !== undefined ? section.thread.commentText : "Bình luận"
                    textFormat: Text.PlainText
                    font.family: AppTheme.fontFamily
                    font.pixelSize: AppTheme.bodySmall.size
                    color: AppTheme.alpha(ChatColors.accent, 0.75)
                }
            }
            // Takes the press for itself: the card's own tap (which opens the thread) does not follow.
            TapHandler { gesturePolicy: TapHandler.WithinBounds; onTapped: section.commentRequested() }
            FocusableArea { anchors.fill: parent; name: "Bình luận"; radius: 4; onActivated: section.commentRequested() }
        }
    }
}
