import QtQuick
import Kestrovane.Widgets

// The still frame of a video over a placeholder. The placeholder (a Component, e.g. a black box) fills
// the box underneath; the poster appears on top once VideoPosterService has it, fading in over 200 ms
// unless it was in memory already. A URL change shows the placeholder again until the new poster
// arrives; the poster of the previous URL never comes back (VideoPosterItem tracks the request).
Item {
    id: root

    property string url
    property int fit: VideoPosterItem.Cover   // VideoPosterItem.Cover or VideoPosterItem.Contain
    property Component placeholder: null
    property int decodeWidth: 0               // 0: the poster's own width
    property real radius: 0                   // rounded corners of the poster

    readonly property bool hasPoster: poster.hasPoster

    Loader {
        objectName: "videoPosterPlaceholder"
        anchors.fill: parent
        sourceComponent: root.placeholder
    }

    VideoPosterItem {
        id: poster
        objectName: "videoPosterImage"
        anchors.fill: parent
        url: root.url
        fit: root.fit
        decodeWidth: root.decodeWidth
        radius: root.radius
        visible: hasPoster
        opacity: 0

        onPosterChanged: {
            fade.stop()
            if (!hasPoster) {
                opacity = 0
            } else if (immediate) {
                opacity = 1
            } else {
                opacity = 0
                fade.start()
            }
        }
        Component.onCompleted: opacity = hasPoster ? 1 : 0

        NumberAnimation {
            id: fade
            target: poster
            property: "opacity"
            from: 0
            to: 1
            duration: 200
        }
    }
}
