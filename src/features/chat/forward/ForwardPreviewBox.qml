import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Chat

// What is being forwarded: a green bar, a 42 px thumbnail (or an icon by content type), "Chuyển tiếp
// tin của <sender>" and the message's text on at most two lines.
Rectangle {
    id: box

    required property ForwardState forward

    implicitHeight: 66
    radius: 10
    color: AppTheme.surfaceContainerLow

    Rectangle { width: 4; height: parent.height; radius: 2; color: ChatColors.accent }

    Rectangle {
        id: thumb
        x: 14
        anchors.verticalCenter: parent.verticalCenter
        width: 42
        height: 42
        radius: 8
        clip: true
        color: AppTheme.surfaceContainerHigh
        Image {
            id: picture
            anchors.fill: parent
            visible: box.forward.previewThumbnail !== "" && status === Image.Ready
            source: box.forward.previewThumbnail !== "" ? Kit.loadableImageUrl(box.forward.previewThumbnail) : ""
            fillMode: Image.PreserveAspectCrop
            asynchronous: true
            sourceSize.width: 84
            sourceSize.height: 84
        }
        AppIcon {
            anchors.centerIn: parent
            visible: box.forward.previewThumbnail === "" || picture.status === Image.Error
            name: box.forward.previewThumbnail !== "" ? "image" : box.forward.previewIcon
            size: 22
            color: ChatColors.accent
        }
    }

    Column {
        anchors.left: thumb.right
        anchors.leftMargin: 10
        anchors.right: parent.right
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        Text {
            width: parent.width
            text: "Chuyển tiếp tin của " + box.forward.senderName
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.family: AppTheme.fontFamily
            font.pixelSize: AppTheme.scaled(13)
            font.weight: Font.DemiBold
            color: ChatColors.accent
        }
        EmojiText {
            objectName: "forwardPreviewText"
            width: parent.width
            maximumLineCount: 2
            plainText: box.forward.previewText
            font.pixelSize: AppTheme.scaled(13)
            color: AppTheme.textSecondary
        }
    }
}
