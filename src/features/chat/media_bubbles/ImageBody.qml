import QtQuick
import QtQuick.Window
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Chat

// A single picture, at the media width and decoded at that width, and its caption. A tap opens the
// media window on it. No file or no address: nothing.
Item {
    id: body
    readonly property BubbleBodyLoader host: parent as BubbleBodyLoader
    readonly property var message: host && host.row ? host.row.message : null
    readonly property var file: message ? MediaBubbles.file(message) : ({})
    readonly property string url: file.url !== undefined ? file.url : ""
    readonly property string caption: file.caption !== undefined ? file.caption : ""
    readonly property bool hasSize: file.hasSize === true
    // The media width of the window, within the width the bubble gives (a narrow pane, the side panel open).
    readonly property real mediaWidth: Math.min(MediaBubbles.maxWidth(Window.width, false), host ? Math.max(0, host.maxWidth) : Infinity)
    readonly property size box: message ? MediaBubbles.imageSize(message, mediaWidth) : Qt.size(0, 0)
    readonly property bool empty: url === ""

    objectName: "imageBody"
    implicitWidth: empty ? 0 : mediaWidth
    implicitHeight: empty ? 0 : picture.height + (captionText.visible ? captionText.height : 0)
    width: implicitWidth
    height: implicitHeight

    Item {
        id: picture
        objectName: "chatImage"
        visible: !body.empty
        width: body.hasSize ? body.box.width : body.mediaWidth
        height: image.status === CircleImage.Error ? 130
              : body.hasSize ? body.box.height
              : image.status === CircleImage.Ready && image.imageSize.width > 0
                ? width * image.imageSize.height / image.imageSize.width : 130
        clip: true
        Accessible.role: Accessible.Graphic
        Accessible.name: "Ảnh"

        Rectangle {
            anchors.fill: parent
            visible: image.status !== CircleImage.Ready
            radius: 12
            color: AppTheme.surfaceContainerHigh
            LoadingView { anchors.centerIn: parent; scale: 0.6; visible: image.status === CircleImage.Loading }
            AppIcon { anchors.centerIn: parent; visible: image.status === CircleImage.Error; name: "image"; size: 36; color: AppTheme.onSurfaceVariant }
        }
        // Cover fit in a box of the picture's own shape (or its size from the metadata), with the
        // bubble's rounded corners (square at the bottom above a caption).
        CircleImage {
            id: image
            anchors.fill: parent
            source: body.empty ? "" : MediaBubbles.imageUrl(body.url)
            decodeWidth: MediaBubbles.decodeWidth(body.mediaWidth, Screen.devicePixelRatio)
            topLeftRadius: 12
            topRightRadius: 12
            bottomLeftRadius: captionText.visible ? 0 : 12
            bottomRightRadius: captionText.visible ? 0 : 12
        }
        TapHandler { onTapped: MediaBubbles.openImage(body.message) }
    }

    MediaCaption {
        id: captionText
        visible: !body.empty && body.caption !== ""
        y: picture.height
        width: body.width
        text: body.caption
        textColor: body.host ? body.host.textColor : ChatColors.otherText
        row: body.host ? body.host.row : null
        onPointerOverChanged: if (body.host && body.host.row) body.host.row.textHovered = pointerOver
    }
}
