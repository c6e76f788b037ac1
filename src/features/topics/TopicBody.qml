pragma ComponentBehavior: Bound
import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Chat
import Kestrovane.Topics

// The body of a thread message by its kind: text with links and mentions, formatted text, pictures,
// a video or a file card, with the caption above the media part.
Column {
    id: body

    property topicItem item
    property TopicThread thread
    property var router
    property color textColor: AppTheme.textPrimary

    signal imageOpened(string url)

    spacing: 6

    LinkableText {
        objectName: "topicBodyText"
        width: parent.width
        visible: body.item.bodyKind === TopicKinds.Text
        content: visible ? body.item.bodyText : ""
        textColor: body.textColor
        fontSize: AppTheme.bodyMedium.size
    }
    Text {
        objectName: "topicBodyHtml"
        width: parent.width
        visible: body.item.bodyKind === TopicKinds.Html
        text: visible ? body.item.bodyHtml : ""
        textFormat: Text.RichText
        wrapMode: Text.Wrap
        lineHeight: 1.4
        font.family: AppTheme.fontFamily
        font.pixelSize: AppTheme.bodyMedium.size
        color: body.textColor
    }
    LinkableText {
        objectName: "topicCaption"
        width: parent.width
        visible: body.item.caption !== "" && body.item.bodyKind !== TopicKinds.Text && body.item.bodyKind !== TopicKinds.Html
        content: visible ? body.item.caption : ""
        textColor: body.textColor
        fontSize: AppTheme.bodyMedium.size
    }
    Flow {
        width: parent.width
        spacing: 6
        visible: body.item.bodyKind === TopicKinds.Images
        Repeater {
            model: body.item.bodyKind === TopicKinds.Images ? body.item.imageUrls : []
            delegate: TopicImage {
                required property string modelData
                url: modelData
                onOpened: (u) => body.imageOpened(u)
            }
        }
    }
    VideoThumbnail {
        width: 220
        visible: body.item.bodyKind === TopicKinds.Video
        url: visible ? body.item.fileUrl : ""
        fileName: body.item.fileName
        // In the media window, as a video of the chat opens.
        onTapped: {
            const message = body.item.message
            MediaBubbles.openVideo(message)
        }
    }
    TopicFileCard {
        visible: body.item.bodyKind === TopicKinds.FileCard
        icon: body.item.fileIcon
        fileName: body.item.fileName
        sizeText: body.item.fileSizeText
        openable: body.item.fileOpenable
        onOpened: {
            const mime = body.item.message.metadata.mime_type ? String(body.item.message.metadata.mime_type) : ""
            if (HtmlAttachments.isHtmlAttachment(body.item.fileName, mime))
                HtmlAttachments.open(body, body.router, body.item.fileName, body.item.fileUrl)
            else if (body.thread)
                body.thread.openFile(body.item.fileUrl)
        }
    }
}
