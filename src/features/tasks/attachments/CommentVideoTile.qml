import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets

// A comment's video as a black 16:9 tile with a play mark and, along the bottom, its name ("Video" without
// one) and size. No frame of the video is loaded. A tap opens the media window.
Rectangle {
    id: tile
    property string name
    property string sizeText
    signal tapped()

    objectName: "commentVideo"
    radius: 8
    clip: true
    color: "black"

    Rectangle {
        anchors.centerIn: parent
        width: 48; height: 48; radius: 24
        color: AppTheme.alpha("black", 0.55)
        AppIcon { anchors.centerIn: parent; name: "play"; size: 26; color: "white" }
    }
    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 34
        gradient: Gradient {
            GradientStop { position: 0.0; color: "transparent" }
            GradientStop { position: 1.0; color: AppTheme.alpha("black", 0.65) }
        }
        Row {
            x: 8
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 6
            width: parent.width - 16
            spacing: 6
            AppText {
                objectName: "videoName"
                width: parent.width - (sizeLabel.visible ? sizeLabel.implicitWidth + 6 : 0)
                elide: Text.ElideRight
                maximumLineCount: 1
                color: "white"
                font.pixelSize: AppTheme.scaled(11)
                font.weight: Font.Medium
                text: tile.name !== "" ? tile.name : "Video"
            }
            AppText {
                id: sizeLabel
                visible: tile.sizeText !== ""
                color: AppTheme.alpha("white", 0.8)
                font.pixelSize: AppTheme.scaled(10)
                text: tile.sizeText
            }
        }
    }
    MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: tile.tapped() }
    FocusableArea { anchors.fill: parent; radius: 8; name: tile.name !== "" ? tile.name : "Video"; onActivated: tile.tapped() }
}
