import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets

// A picture of a thread message, 96 × 96 cropped to cover; a tap shows it full size.
Item {
    id: tile

    property string url
    signal opened(string url)

    objectName: "topicImage"
    width: 96
    height: 96

    Rectangle {
        anchors.fill: parent
        radius: 12
        color: AppTheme.surfaceContainerHigh
        visible: picture.status !== Image.Ready
        AppIcon {
            anchors.centerIn: parent
            name: picture.status === Image.Loading ? "sync" : "image-broken"
            size: picture.status === Image.Loading ? 18 : 24
            color: AppTheme.textSecondary
        }
    }
    Image {
        id: picture
        anchors.fill: parent
        source: Kit.loadableImageUrl(tile.url)
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
        sourceSize.width: 192
        sourceSize.height: 192
        layer.enabled: status === Image.Ready
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: tile.opened(tile.url)
    }
    FocusableArea { anchors.fill: parent; radius: 12; name: "Hình ảnh"; onActivated: tile.opened(tile.url) }
}
