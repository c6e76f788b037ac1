pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Window
import Kestrovane.Theme
import Kestrovane.Widgets

// The round picture of a person or group. With an image URL: the picture in a circle (the avatar
// colour while it loads, the initials if it fails); without: an icon on the colour taken from the
// display name. A tap runs `tapAction` when given, else opens the picture full size. The avatar is
// the picture item itself, which paints the disc under the picture; one text shows the icon or the
// initials: avatars stand in many rows, and every item a row keeps is visited as a list moves.
CircleImage {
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
    readonly property bool showsInitials: hasImage && (status === CircleImage.Error || status === CircleImage.Null)
    readonly property bool tappable: tapAction !== null || hasImage

    signal viewerRequested(url source)

    implicitWidth: radius * 2
    implicitHeight: radius * 2
    width: implicitWidth
    height: implicitHeight
    color: avatarColor
    source: hasImage ? Kit.loadableImageUrl(imageUrl) : ""
    decodeWidth: Kit.avatarDecodeWidth(Screen.devicePixelRatio, radius)
    bypassCache: plainLoader

    // The icon (no picture: as AppIcon draws it) or the initials (a picture that failed).
    Text {
        readonly property real iconSize: root.radius * 1.3
        objectName: root.hasImage ? "avatarInitials" : "avatarIcon"
        visible: !root.hasImage || root.showsInitials
        anchors.centerIn: parent
        // Initials take their own size (unset: a size bound to the text's own size loops while it lays out).
        width: root.hasImage ? undefined : iconSize
        height: root.hasImage ? undefined : iconSize
        // Laid out only when shown: most pictures never show their initials.
        text: !root.hasImage ? Kit.icon(root.icon !== "" ? root.icon : "person") : root.showsInitials ? root.initials : ""
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        color: "white"
        font.family: root.hasImage || !Kit.iconFontAvailable ? AppTheme.fontFamily : Kit.iconFontFamily
        font.pixelSize: root.hasImage ? Math.max(1, root.radius * 0.7) // fixed: avatar initials, sized with the avatar
                                      : Kit.iconFontAvailable ? iconSize : Math.round(iconSize * 0.75) // fixed: icon
        font.weight: root.hasImage ? Font.DemiBold : Kit.iconFontAvailable ? Font.Normal : Font.Bold
    }

    // The speaking ring, made only while the person speaks. The ring's loader and the tap area stay
    // out of the scene while they have nothing to do: lists visit every visible item as they move.
    Loader {
        anchors.fill: parent
        active: root.speaking
        visible: active
        source: "SpeakingRing.qml"
    }

    MouseArea {
        anchors.fill: parent
        visible: root.tappable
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
