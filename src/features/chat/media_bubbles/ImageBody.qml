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
    readonly property real mediaWidth: MediaBubbles.maxWidth(Window.width, false)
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
        height: image.status === Image.Error ? 130
              : body.hasSize ? body.box.height
              : image.status === Image.Ready ? image.paintedHeight : 130
        clip: true
        Accessible.role: Accessible.Graphic
        Accessible.name: "Ảnh"

        Rectangle {
            anchors.fill: parent
            visible: image.status !== Image.Ready
            color: AppTheme.surfaceContainerHigh
            LoadingView { anchors.centerIn: parent; scale: 0.6; visible: image.status === Image.Loading }
            AppIcon { anchors.centerIn: parent; visible: image.status === Image.Error; name: "image"; size: 36; color: AppTheme.onSurfaceVariant }
        }
        Image {
            id: image
            width: parent.width
            height: body.hasSize ? parent.height : implicitHeight
            source: body.empty ? "" : MediaBubbles.imageUrl(body.url)
            sourceSize.width: MediaBubbles.decodeWidth(body.mediaWidth, Screen.devicePixelRatio)
            fillMode: body.hasSize ? Image.PreserveAspectCrop : Image.PreserveAspectFit
            asynchronous: true
            cache: true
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
    }
}
