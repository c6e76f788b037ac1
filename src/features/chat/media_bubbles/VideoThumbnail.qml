import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Chat

// A video as a tile: its poster (black until it arrives), a round play button and, along the bottom,
// the file name. 16 : 9 of its width. A tap is `tapped`; whoever shows it opens the media window.
Item {
    id: tile

    property string url
    property string fileName

    signal tapped()

    objectName: "videoThumbnail"
    implicitHeight: width * 9 / 16
    height: implicitHeight
    clip: true
    Accessible.role: Accessible.Button
    Accessible.name: "Video " + fileName

    Rectangle { anchors.fill: parent; radius: 10; color: ChatColors.mediaInk }
    VideoPoster {
        anchors.fill: parent
        url: tile.url
        fit: VideoPosterItem.Cover
        decodeWidth: 640
        radius: 10
    }
    Rectangle {
        anchors.centerIn: parent
        width: 52
        height: 52
        radius: 26
        color: AppTheme.alpha(ChatColors.mediaInk, 0.55)
        AppIcon { anchors.centerIn: parent; name: "play"; size: 32; color: ChatColors.onPill }
    }
    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 30
        radius: 10
        gradient: Gradient {
            GradientStop { position: 0; color: AppTheme.alpha(ChatColors.mediaInk, 0) }
            GradientStop { position: 1; color: AppTheme.alpha(ChatColors.mediaInk, 0.65) }
        }
        Text {
            objectName: "videoFileName"
            x: 8
            width: parent.width - 16 - 18
            anchors.verticalCenter: parent.verticalCenter
            text: tile.fileName
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font.family: AppTheme.fontFamily
            font.pixelSize: AppTheme.scaled(11)
            font.weight: Font.Medium
            color: ChatColors.onPill
        }
        AppIcon { anchors.right: parent.right; anchors.rightMargin: 8; anchors.verticalCenter: parent.verticalCenter; name: "fullscreen"; size: 14; color: ChatColors.onPill }
    }
    TapHandler { onTapped: tile.tapped() }
}
