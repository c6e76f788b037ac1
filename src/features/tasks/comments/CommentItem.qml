import QtQuick
import QtQuick.Window
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Tasks

// One comment: the avatar (the gear for a system comment) beside the bubble (quote, author, time, the
// edited marker, the text, the attachments' place) and the actions under it.
Item {
    id: item

    required property string commentId
    required property string authorId
    required property string authorName
    required property string avatarUrl
    required property string content
    required property string timeText
    required property bool system
    required property bool mine
    required property int likeCount
    required property bool liked
    required property bool edited
    required property string parentId
    required property string imageUrl
    required property date createdAt
    property TaskCommentsNotifier thread
    property bool highlighted: false
    readonly property var parentSummary: parentId !== "" && thread && thread.revision >= 0 ? thread.summary(parentId) : ({ found: false })
    readonly property bool canLike: thread !== null && thread.currentUserId !== ""

    signal replyRequested(string id)
    signal editRequested(string id)
    signal jumpRequested(string id)

    objectName: "comment_" + commentId

    // What owns the dialogs this comment opens: the thread, which outlives a comment leaving the window
    // of the newest ten as new ones arrive.
    property Item dialogHost: item

    // Dialogs are built when they open, over the window.
    function openDialog(file, props) {
        const component = Qt.createComponent(file)
        if (component.status !== Component.Ready) {
            console.warn(component.errorString())
            return
        }
        const dialog = component.createObject(item.dialogHost, props)
        dialog.closed.connect(function () { dialog.destroy() })
        dialog.open()
    }
    implicitHeight: content_.y + content_.height + 6

    Item {
        id: avatar
        y: 6
        width: 32
        height: 32
        Rectangle {
            objectName: "systemAvatar"
            visible: item.system
            anchors.fill: parent
            radius: 16
            color: AppTheme.surfaceContainerHigh
            AppText { anchors.centerIn: parent; font.pixelSize: 13; text: "⚙" } // fixed: avatar glyph, sized with the avatar
        }
        UserAvatar {
            objectName: "commentAvatar"
            visible: !item.system
            anchors.fill: parent
            radius: 16
            imageUrl: item.avatarUrl
            displayName: item.authorName
            tapAction: item.authorId !== "" ? (function () { item.openDialog("CommentUserDialog.qml", { userId: item.authorId, displayName: item.authorName, avatarUrl: item.avatarUrl }) }) : null
        }
    }

    Column {
        id: content_
        x: 40
        y: 6
        width: item.width - 40
        spacing: 4

        Rectangle {
            id: bubble
            objectName: "commentBubble"
            width: parent.width
            height: bubbleColumn.implicitHeight + 16
            radius: 12
            color: item.highlighted ? AppTheme.alpha(TaskColors.accent, 0.16)
                 : item.system ? AppTheme.alpha(AppTheme.surfaceContainerHigh, 0.5) : AppTheme.surface
            border.width: 1
            border.color: AppTheme.outlineVariant
            Behavior on color { ColorAnimation { duration: 400 } }

            Column {
                id: bubbleColumn
                x: 10
                y: 8
                width: parent.width - 20
                spacing: 4

                CommentQuote {
                    visible: item.parentId !== ""
                    width: parent.width
                    summary: item.parentSummary
                    onJumpRequested: item.jumpRequested(item.parentId)
                }
                Item {
                    width: parent.width
                    height: 20
                    AppText {
                        id: author
                        objectName: "commentAuthor"
                        width: Math.min(implicitWidth, parent.width - time.implicitWidth - (editedMark.visible ? editedMark.width + 8 : 0) - 8)
                        anchors.verticalCenter: parent.verticalCenter
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font.pixelSize: AppTheme.titleSmall.size
                        font.weight: Font.DemiBold
                        color: item.system ? AppTheme.onSurfaceVariant : AppTheme.textPrimary
                        text: item.system ? "Hệ thống" : item.authorName
                    }
                    AppText {
                        id: time
                        x: author.width + 8
                        anchors.verticalCenter: parent.verticalCenter
                        role: AppTheme.labelSmall
                        color: AppTheme.textSecondary
                        text: item.timeText
                    }
                    Item {
                        id: editedMark
                        objectName: "commentEdited"
                        visible: item.edited
                        x: time.x + time.implicitWidth + 8
                        width: editedText.x + editedText.implicitWidth
                        height: parent.height
                        AppIcon { name: "pencil"; size: 12; color: AppTheme.alpha(TaskColors.accent, 0.7); anchors.verticalCenter: parent.verticalCenter }
                        AppText {
                            id: editedText
                            x: 15
                            anchors.verticalCenter: parent.verticalCenter
                            font.pixelSize: AppTheme.scaled(11)
                            font.italic: true
                            font.underline: true
                            color: AppTheme.alpha(TaskColors.accent, 0.7)
                            text: "đã chỉnh sửa"
                        }
                        MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: item.openDialog("CommentEditHistoryDialog.qml", { commentId: item.commentId }) }
                        FocusableArea { anchors.fill: parent; name: "Lịch sử chỉnh sửa"; onActivated: item.openDialog("CommentEditHistoryDialog.qml", { commentId: item.commentId }) }
                    }
                }
                TextEdit {
                    id: body
                    objectName: "commentText"
                    visible: item.content !== ""
                    width: parent.width
                    // Built escaped in C++: links and mentions are the only markup.
                    textFormat: TextEdit.RichText
                    text: CommentTexts.contentHtml(item.content, AppTheme.brand, TaskColors.accent)
                    wrapMode: TextEdit.Wrap
                    readOnly: true
                    selectByMouse: true
                    activeFocusOnPress: false
                    color: item.system ? AppTheme.textSecondary : AppTheme.textPrimary
                    selectionColor: AppTheme.alpha(AppTheme.brand, 0.35)
                    font.family: AppTheme.fontFamily
                    font.pixelSize: AppTheme.bodyMedium.size
                    font.italic: item.system
                    onLinkActivated: (link) => CommentTexts.openLink(link)
                    HoverHandler { cursorShape: body.hoveredLink !== "" ? Qt.PointingHandCursor : Qt.IBeamCursor }
                }
                // The comment's attachments: pictures open in the media window, files download.
                CommentImages {
                    objectName: "commentImagesSlot"
                    width: parent.width
                    imageUrl: item.imageUrl
                    taskId: item.thread ? item.thread.taskId : ""
                    authorName: item.authorName
                    authorAvatarUrl: item.avatarUrl
                    createdAt: item.createdAt
                }
            }
        }

        Row {
            objectName: "commentActions"
            spacing: 12
            height: 24
            Item {
                id: like
                objectName: "commentLike"
                width: glyph.implicitWidth + (likeCount.visible ? likeCount.implicitWidth + 4 : 0)
                height: 24
                AppText {
                    id: glyph
                    objectName: "commentLikeGlyph"
                    anchors.verticalCenter: parent.verticalCenter
                    font.pixelSize: AppTheme.bodyMedium.size
                    text: item.liked ? "❤️" : "🤍"
                }
                AppText {
                    id: likeCount
                    objectName: "commentLikeCount"
                    visible: item.likeCount > 0
                    x: glyph.implicitWidth + 4
                    anchors.verticalCenter: parent.verticalCenter
                    role: AppTheme.labelSmall
                    font.weight: Font.DemiBold
                    color: item.liked ? TaskColors.danger : AppTheme.textSecondary
                    text: String(item.likeCount)
                }
                MouseArea {
                    anchors.fill: parent
                    enabled: item.canLike
                    cursorShape: Qt.PointingHandCursor
                    onClicked: item.thread.toggleMyLike(item.commentId)
                }
                FocusableArea {
                    anchors.fill: parent
                    enabled: item.canLike
                    name: item.liked ? "Bỏ thích" : "Thích"
                    onActivated: item.thread.toggleMyLike(item.commentId)
                }
            }
            CommentAction {
                objectName: "commentReply"
                label: "Trả lời"
                onActivated: item.replyRequested(item.commentId)
            }
            CommentAction {
                objectName: "commentEdit"
                visible: item.mine
                label: "Sửa"
                onActivated: item.editRequested(item.commentId)
            }
            CommentAction {
                objectName: "commentDelete"
                visible: item.mine
                label: "Xoá"
                danger: true
                onActivated: DialogController.showAppConfirm("Xoá", "Bạn có chắc muốn xoá bình luận này không?", "Xoá bình luận",
                                                             { cancelLabel: "Huỷ", destructive: true },
                                                             function (yes) { if (yes && item.thread) item.thread.removeComment(item.commentId) })
            }
        }
    }
}
