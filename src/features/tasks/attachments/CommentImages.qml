pragma ComponentBehavior: Bound
import QtQuick
import Kestrovane.Tasks

// The attachments of one comment, for its bubble: 96 × 96 thumbnails for pictures, 16:9 tiles for videos
// and cards for other files, in the order of the comment's attachment list (`imageUrl`), 6 px apart in
// wrapping rows. A tap on a picture or a video opens all of the comment's pictures and videos in the
// media window.
Item {
    id: root

    // The comment's attachment list (`task_comments.image_url`).
    property string imageUrl
    property string taskId
    property string authorName
    property string authorAvatarUrl
    property date createdAt

    objectName: "commentImages"
    implicitWidth: flow.implicitWidth
    implicitHeight: imagesState.count > 0 ? flow.implicitHeight : 0

    CommentImagesState {
        id: imagesState
        imageUrl: root.imageUrl
        taskId: root.taskId
        authorName: root.authorName
        authorAvatarUrl: root.authorAvatarUrl
        createdAt: root.createdAt
    }

    Flow {
        id: flow
        width: root.width
        spacing: 6
        Repeater {
            model: imagesState.attachments
            delegate: Item {
                id: slot
                required property int kind
                required property string url
                required property url imageSource
                required property string name
                required property string type
                required property int mediaIndex
                required property string title
                required property string subtitle
                readonly property size tile: imagesState.videoTileSize(root.width > 0 ? root.width : -1)
                objectName: "commentAttachment"
                width: kind === CommentImagesState.Image ? 96 : kind === CommentImagesState.Video ? tile.width : 240
                height: kind === CommentImagesState.Image ? 96 : kind === CommentImagesState.Video ? tile.height : 60
                CommentThumb {
                    visible: slot.kind === CommentImagesState.Image
                    anchors.fill: parent
                    source: visible ? slot.imageSource : ""
                    onTapped: imagesState.openMedia(slot.mediaIndex)
                }
                CommentVideoTile {
                    visible: slot.kind === CommentImagesState.Video
                    anchors.fill: parent
                    name: slot.name
                    sizeText: slot.subtitle
                    onTapped: imagesState.openMedia(slot.mediaIndex)
                }
                CommentFileCard {
                    visible: slot.kind === CommentImagesState.File
                    anchors.fill: parent
                    url: visible ? slot.url : ""
                    type: slot.type
                    name: slot.name
                    title: slot.title
                    subtitle: slot.subtitle
                }
            }
        }
    }
}
