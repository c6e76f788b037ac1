import QtQuick
import Kestrovane.Theme
import Kestrovane.Documents

// A person's initials on a tint of the colour their name gives (buildAvatar).
Rectangle {
    id: avatar

    property string name
    property real size: 34
    readonly property color ink: ShareKit.avatarColor(name)

    implicitWidth: size
    implicitHeight: size
    radius: size / 2
    color: Qt.rgba(ink.r, ink.g, ink.b, 0.14)

    AppText {
        anchors.centerIn: parent
        color: avatar.ink
        font.weight: Font.Bold
        font.pixelSize: Math.round(avatar.size * 0.38) // fixed: avatar initials, sized with the avatar
        text: ShareKit.initials(avatar.name)
    }
}
