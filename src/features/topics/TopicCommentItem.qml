import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Topics

// One comment: avatar, then a card with the quote of the answered comment, sender ("Tác giả" for the
// post's author), time, body, actions and reactions. Flashes green after a jump to it.
Item {
    id: comment

    required property topicItem item
    property TopicThread thread
    property var router
    signal avatarTapped(point scenePos)
    signal deleteRequested(string id)
    signal imageOpened(string url)

    objectName: "topicComment"
    implicitHeight: Math.max(box.height, 30)

    UserAvatar {
        id: avatar
        radius: 15
        imageUrl: comment.item.avatarUrl
        displayName: comment.item.senderName
        tapAction: () => comment.avatarTapped(avatar.mapToItem(null, avatar.width / 2, avatar.height / 2))
    }

    Rectangle {
        id: box
        objectName: "topicCommentCard"
        x: 40
        width: comment.width - 40
        height: column.implicitHeight + 20
        radius: 12
        color: comment.item.highlighted ? AppTheme.alpha(AppTheme.brand, AppTheme.dark ? 0.22 : 0.14)
                                        : AppTheme.dark ? AppTheme.surfaceContainerHigh : AppTheme.surface
        Behavior on color { ColorAnimation { duration: 400 } }

        Column {
            id: column
            x: 12
            y: 10
            width: box.width - 24
            spacing: 6

            Item {
                objectName: "topicQuote"
                width: parent.width
                height: visible ? quoteColumn.implicitHeight + 8 : 0
                visible: comment.item.quote !== TopicKinds.NoQuote
                Rectangle { width: 3; height: parent.height; color: AppTheme.alpha(AppTheme.brand, 0.55) }
                Column {
                    id: quoteColumn
                    x: 10
                    y: 4
                    width: parent.width - 10
                    Row {
                        spacing: 4
                        visible: comment.item.quote === TopicKinds.QuoteShown
                        AppIcon { name: "reply"; size: 12; color: AppTheme.brand; anchors.verticalCenter: parent.verticalCenter }
                        Text {
                            text: comment.item.quoteName
                            textFormat: Text.PlainText
                            font.family: AppTheme.fontFamily
                            font.pixelSize: AppTheme.labelMedium.size
                            font.weight: Font.DemiBold
                            color: AppTheme.brand
                        }
                    }
                    Text {
                        width: parent.width
                        text: comment.item.quote === TopicKinds.QuoteShown ? comment.item.quoteText : "Bình luận gốc đã bị xoá"
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font.family: AppTheme.fontFamily
                        font.pixelSize: AppTheme.bodySmall.size
                        font.italic: comment.item.quote === TopicKinds.QuoteMissing
                        color: AppTheme.textSecondary
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    enabled: comment.item.quote === TopicKinds.QuoteShown
                    cursorShape: Qt.PointingHandCursor
                    onClicked: if (comment.thread) comment.thread.jumpTo(comment.item.quoteTargetId)
                }
                FocusableArea {
                    anchors.fill: parent
                    enabled: comment.item.quote === TopicKinds.QuoteShown
                    name: "Đến bình luận được trả lời"
                    onActivated: if (comment.thread) comment.thread.jumpTo(comment.item.quoteTargetId)
                }
            }

            Row {
                spacing: 6
                width: parent.width
                Text {
                    text: comment.item.senderName
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.family: AppTheme.fontFamily
                    font.pixelSize: AppTheme.scaled(13)
                    font.bold: true
                    color: AppTheme.textPrimary
                    anchors.verticalCenter: parent.verticalCenter
                }
                Rectangle {
                    objectName: "authorBadge"
                    visible: comment.item.isAuthor
                    width: authorText.implicitWidth + 10
                    height: authorText.implicitHeight + 2
                    radius: 5
                    color: AppTheme.alpha(AppTheme.brand, 0.12)
                    anchors.verticalCenter: parent.verticalCenter
                    Text {
                        id: authorText
                        anchors.centerIn: parent
                        text: "Tác giả"
                        textFormat: Text.PlainText
                        font.family: AppTheme.fontFamily
                        font.pixelSize: AppTheme.scaled(9)
                        font.bold: true
                        color: AppTheme.brand
                    }
                }
                Text {
                    text: comment.item.timeText
                    textFormat: Text.PlainText
                    font.family: AppTheme.fontFamily
                    font.pixelSize: AppTheme.scaled(11)
                    color: AppTheme.textSecondary
                    anchors.verticalCenter: parent.verticalCenter
                }
            }

            Text {
                visible: comment.item.recalled
                text: "Bình luận đã thu hồi"
                textFormat: Text.PlainText
                font.family: AppTheme.fontFamily
                font.pixelSize: AppTheme.bodyMedium.size
                font.italic: true
                color: AppTheme.textSecondary
            }
            TopicBody {
                width: parent.width
                visible: !comment.item.recalled
                item: comment.item
                thread: comment.thread
                router: comment.router
                onImageOpened: (u) => comment.imageOpened(u)
            }

            Row {
                objectName: "topicCommentActions"
                visible: !comment.item.recalled
                spacing: 12
                TopicCommentAction {
                    objectName: "replyAction"
                    icon: "reply"
                    label: "Trả lời"
                    onActivated: if (comment.thread) comment.thread.startReply(comment.item.id)
                }
                TopicReactionButton { thread: comment.thread; messageId: comment.item.id }
                TopicCommentAction {
                    objectName: "editAction"
                    visible: comment.item.canEdit
                    icon: "pencil"
                    label: "Sửa"
                    onActivated: if (comment.thread) comment.thread.startEdit(comment.item.id)
                }
                TopicCommentAction {
                    objectName: "deleteAction"
                    visible: comment.item.isMine
                    icon: "delete"
                    label: "Xoá"
                    tint: AppTheme.alpha(AppTheme.danger, 0.8)
                    onActivated: comment.deleteRequested(comment.item.id)
                }
            }
            TopicReactionChips {
                width: parent.width
                reactions: comment.item.reactions
                onTapped: (key) => { if (comment.thread) comment.thread.react(comment.item.id, key) }
            }
        }
    }
}
