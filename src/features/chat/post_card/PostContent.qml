import QtQuick
import QtQuick.Window
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Chat

// What a post says, by its type: "Thông báo đã được thu hồi" when recalled, its pictures, its cleaned
// HTML, one picture, a video, a file chip, or its text with links and mentions.
Column {
    id: content

    required property var message

    readonly property string kind: {
        if (!message)
            return ""
        if (message.recalled)
            return "recalled"
        if (message.isMultiImage)
            return "grid"
        const t = message.contentType
        return t === "html" || t === "image" || t === "video" || t === "file" ? t : "text"
    }
    readonly property var file: message ? PostCards.file(message) : ({})
    readonly property bool hasFile: file.url !== undefined
    readonly property real maxMediaHeight: PostCards.mediaMaxHeight(Kit.isWideLayout(Window.width), Window.height)
    readonly property string caption: kind === "grid" ? PostCards.gridCaption(message) : hasFile ? file.caption : ""

    objectName: "postContent"
    spacing: 6

    Text {
        objectName: "postRecalled"
        visible: content.kind === "recalled"
        width: parent.width
        text: "Thông báo đã được thu hồi"
        textFormat: Text.PlainText
        font.family: AppTheme.fontFamily
        font.pixelSize: AppTheme.bodyMedium.size
        font.italic: true
        color: AppTheme.onSurfaceVariant
    }

    PostImageGrid {
        visible: content.kind === "grid"
        width: parent.width
        message: content.kind === "grid" ? content.message : null
        maxHeight: content.maxMediaHeight
    }

    TextEdit {
        objectName: "postHtml"
        visible: content.kind === "html"
        width: parent.width
        readOnly: true
        selectByMouse: true
        activeFocusOnPress: false
        textFormat: TextEdit.RichText
        wrapMode: TextEdit.Wrap
        text: content.kind === "html" ? PostCards.html(content.message.content) : ""
        font.family: AppTheme.fontFamily
        font.pixelSize: AppTheme.bodyMedium.size
        color: AppTheme.textPrimary
        onLinkActivated: (link) => PostCards.openExternally(link)
    }

    Item {
        id: picture
        objectName: "postImage"
        visible: content.kind === "image" && content.hasFile
        width: parent.width
        height: !visible ? 0 : image.status === Image.Error ? 80
              : content.file.hasSize ? Math.min(content.maxMediaHeight, width / content.file.aspect)
              : Math.min(content.maxMediaHeight, image.status === Image.Ready ? image.paintedHeight : 80)
        Rectangle {
            anchors.fill: parent
            visible: image.status === Image.Error
            radius: 8
            color: AppTheme.surfaceContainerHigh
            AppIcon { anchors.centerIn: parent; name: "image"; size: 28; color: ChatColors.accent }
        }
        Image {
            id: image
            anchors.horizontalCenter: parent.horizontalCenter
            width: content.file.hasSize ? Math.min(parent.width, parent.height * content.file.aspect) : parent.width
            height: parent.height
            source: picture.visible ? MediaBubbles.imageUrl(content.file.url) : ""
            sourceSize.width: PostCards.decodeWidth(Window.width, 1, Screen.devicePixelRatio)
            fillMode: content.file.hasSize ? Image.PreserveAspectCrop : Image.PreserveAspectFit
            asynchronous: true
        }
        TapHandler { onTapped: MediaBubbles.openImage(content.message) }
    }

    VideoThumbnail {
        objectName: "postVideo"
        visible: content.kind === "video" && content.hasFile
        width: Math.min(parent.width, content.maxMediaHeight * 16 / 9)
        anchors.horizontalCenter: parent.horizontalCenter
        url: visible ? content.file.url : ""
        fileName: visible ? content.file.fileName : ""
        onTapped: MediaBubbles.openVideo(content.message)
    }

    Rectangle {
        objectName: "postFileChip"
        visible: content.kind === "file" && content.hasFile
        width: parent.width
        height: visible ? 52 : 0
        radius: 8
        color: AppTheme.alpha(ChatColors.accent, 0.1)
        AppIcon { id: docIcon; x: 10; anchors.verticalCenter: parent.verticalCenter; name: "file-document"; size: 28; color: ChatColors.accent }
        Column {
            x: docIcon.x + docIcon.width + 8
            width: parent.width - x - 10
            anchors.verticalCenter: parent.verticalCenter
            Text {
                width: parent.width
                text: content.hasFile ? content.file.fileName : ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.family: AppTheme.fontFamily
                font.pixelSize: AppTheme.titleSmall.size
                font.weight: Font.DemiBold
                color: ChatColors.accent
            }
            Text {
                text: content.hasFile ? content.file.sizeText : ""
                textFormat: Text.PlainText
                font.family: AppTheme.fontFamily
                font.pixelSize: AppTheme.bodySmall.size
                color: AppTheme.onSurfaceVariant
            }
        }
        TapHandler { onTapped: PostCards.openExternally(content.file.url) }
        FocusableArea {
            anchors.fill: parent
            name: content.hasFile ? content.file.fileName : ""
            radius: 8
            onActivated: PostCards.openExternally(content.file.url)
        }
    }

    TextEdit {
        objectName: "postCaption"
        visible: content.caption !== "" && content.kind !== "recalled"
        width: parent.width
        readOnly: true
        selectByMouse: true
        activeFocusOnPress: false
        textFormat: TextEdit.PlainText
        wrapMode: TextEdit.Wrap
        text: content.caption
        font.family: AppTheme.fontFamily
        font.pixelSize: AppTheme.bodyMedium.size
        color: AppTheme.textPrimary
    }

    LinkableText {
        objectName: "postText"
        visible: content.kind === "text"
        width: parent.width
        content: visible ? content.message.content : ""
        fontSize: AppTheme.bodyMedium.size
    }
}
