import QtQuick
import Kestrovane.Widgets
import Kestrovane.Calls

// The backdrop behind a call: a dark diagonal gradient, the avatar (when there is one) spread over the
// area at 28 % and blurred, under a black veil at 55 %. The blur is the picture decoded a few pixels wide
// and scaled up smoothly, so it looks the same under every renderer.
Item {
    id: root

    property string avatarUrl

    clip: true

    Rectangle {
        anchors.centerIn: parent
        width: Math.hypot(parent.width, parent.height)
        height: width
        rotation: -45
        gradient: Gradient {
            GradientStop { position: 0.0; color: CallColors.gradientStart }
            GradientStop { position: 0.5; color: CallColors.gradientMiddle }
            GradientStop { position: 1.0; color: CallColors.gradientEnd }
        }
    }

    Image {
        objectName: "backdropImage"
        anchors.fill: parent
        visible: root.avatarUrl !== "" && status === Image.Ready
        source: root.avatarUrl !== "" ? Kit.loadableImageUrl(root.avatarUrl) : ""
        sourceSize.width: 12
        sourceSize.height: 12
        fillMode: Image.PreserveAspectCrop
        smooth: true
        asynchronous: true
        cache: true
        opacity: 0.28
    }

    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.55)
    }
}
