pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Window
import Kestrovane.Theme
import Kestrovane.Widgets

// The round picture of a person or group. With an image URL: the picture in a circle (the avatar
// colour while it loads, the initials if it fails); without: an icon on the colour taken from the
// display name. A tap runs `tapAction` when given, else opens the picture full size.
Item {
    id: root

    property string imageUrl
    property string displayName
    property real radius: 20
    property string icon: ""                // icon name for the no-image case; "person" by default
    property bool plainLoader: false        // always fetch from the network (media window)
    property bool plainCircle: false
    property var tapAction: null            // function, replaces the full-image viewer
    property bool speaking: false

    readonly property bool hasImage: imageUrl !== ""
    readonly property color avatarColor: Kit.avatarColor(displayName)
    readonly property string initials: Kit.avatarInitials(displayName)
    readonly property bool showsInitials: hasImage && (picture.status === CircleImage.Error
                                                       || picture.status === CircleImage.Null)
    readonly property bool tappable: tapAction !== null || hasImage

    signal viewerRequested(url source)

    implicitWidth: radius * 2
    implicitHeight: radius * 2
    width: implicitWidth
    height: implicitHeight

    Rectangle {
        id: disc
        anchors.fill: parent
        radius: width / 2
        color: root.avatarColor
    }

    AppIcon {
        objectName: "avatarIcon"
        visible: !root.hasImage
        anchors.centerIn: parent
        name: root.icon !== "" ? root.icon : "person"
        size: root.radius * 1.3
        color: "white"
    }

    CircleImage {
        id: picture
        anchors.fill: parent
        visible: root.hasImage
        source: root.hasImage ? Kit.loadableImageUrl(root.imageUrl) : ""
        decodeWidth: Kit.avatarDecodeWidth(Screen.devicePixelRatio, root.radius)
        bypassCache: root.plainLoader
    }

    Text {
        objectName: "avatarInitials"
        visible: root.showsInitials
        anchors.centerIn: parent
        // Laid out only when shown: most avatars never show their initials.
        text: root.showsInitials ? root.initials : ""
        textFormat: Text.PlainText
        color: "white"
        font.family: AppTheme.fontFamily
        font.pixelSize: Math.max(1, root.radius * 0.7) // fixed: avatar initials, sized with the avatar
        font.weight: Font.DemiBold
    }

    // The speaking ring, made only while the person speaks.
    Loader {
        anchors.fill: parent
        active: root.speaking
        source: "SpeakingRing.qml"
    }

    MouseArea {
        anchors.fill: parent
        enabled: root.tappable
        cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: {
            if (root.tapAction !== null) {
                root.tapAction()
                return
            }
            const source = Kit.loadableImageUrl(root.imageUrl)
            if (source.toString() === "")
                return
            root.viewerRequested(source)
            viewerComponent.createObject(root, { source: source }).open()
        }
    }

    Component {
        id: viewerComponent
        ImageViewer {
            onClosed: destroy()
        }
    }
}
