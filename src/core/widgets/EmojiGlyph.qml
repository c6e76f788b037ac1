import QtQuick
import Kestrovane.Widgets

// One emoji at `size`: its picture when the program ships one, else the emoji as text in the
// colour emoji font.
Item {
    id: root

    property string emoji
    property real size: 14
    readonly property url asset: Kit.emojiAssetUrl(emoji)

    implicitWidth: size
    implicitHeight: size

    Image {
        id: picture
        anchors.fill: parent
        visible: String(root.asset) !== "" && status === Image.Ready
        source: root.asset
        sourceSize.width: Math.round(root.size * 2)
        sourceSize.height: Math.round(root.size * 2)
    }
    Text {
        anchors.centerIn: parent
        visible: !picture.visible
        // Laid out only when drawn: shaping a colour emoji decodes its bitmap every time.
        text: String(root.asset) === "" || picture.status === Image.Error ? root.emoji : ""
        textFormat: Text.PlainText
        font.family: "Noto Color Emoji"
        font.pixelSize: Math.max(1, root.size) // fixed: a picture, sized by its caller
    }
}
