import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Tasks

// A comment's picture as a 96 × 96 thumbnail, cropped to fill: a spinner on the surface colour while it
// loads, a photo icon when it cannot be shown. A tap opens the media window.
Rectangle {
    id: thumb
    property url source
    signal tapped()

    objectName: "commentThumb"
    radius: 8
    clip: true
    color: AppTheme.surfaceContainerHigh

    Image {
        id: image
        anchors.fill: parent
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
        sourceSize.width: 192
        source: thumb.source
    }
    BtnSpinner {
        anchors.centerIn: parent
        visible: image.status === Image.Loading
        color: AppTheme.textSecondary
    }
    AppIcon {
        anchors.centerIn: parent
        visible: image.status === Image.Error || image.status === Image.Null
        name: "image"; size: 28; color: AppTheme.onSurfaceVariant
    }
    MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: thumb.tapped() }
    FocusableArea { anchors.fill: parent; radius: 8; name: "Ảnh"; onActivated: thumb.tapped() }
}
