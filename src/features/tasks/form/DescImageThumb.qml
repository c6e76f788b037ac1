import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets

// One description image, 84 × 84, cropped to fill, with a remove button at its top right; a tap asks
// for the preview.
Rectangle {
    id: thumb

    required property string source
    required property bool stored
    required property string name
    required property int index
    signal previewRequested(int index)
    signal removeRequested(int index)

    objectName: "descImageThumb"
    width: 84
    height: 84
    radius: 10
    clip: true
    color: AppTheme.surfaceContainerHigh

    Image {
        id: picture
        anchors.fill: parent
        source: thumb.stored ? Kit.loadableImageUrl(thumb.source) : thumb.source
        sourceSize.width: 168
        sourceSize.height: 168
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
    }
    AppIcon {
        anchors.centerIn: parent
        visible: picture.status === Image.Error
        name: "image-broken"
        size: 28
        color: AppTheme.textSecondary
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: thumb.previewRequested(thumb.index)
    }
    FocusableArea {
        anchors.fill: parent
        name: "Xem ảnh"
        radius: 10
        onActivated: thumb.previewRequested(thumb.index)
    }
    Rectangle {
        objectName: "removeDescImage"
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 4
        width: 22
        height: 22
        radius: 11
        color: AppTheme.alpha(AppTokens.shadowInk, 0.54)
        AppIcon {
            anchors.centerIn: parent
            name: "close"
            size: 12
            color: AppTheme.onBrand
        }
        MouseArea {
            anchors.fill: parent
            onClicked: thumb.removeRequested(thumb.index)
        }
    }
}
