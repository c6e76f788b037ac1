import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Calls

// The name on a video tile: a dark pill, outlined green while the person speaks, with a screen mark on
// a shared screen or a green dot while speaking, then the name. An empty name draws nothing.
Rectangle {
    id: tag

    property string label
    property bool speaking: false
    property bool screen: false

    visible: label !== ""
    width: content.implicitWidth + 16
    height: 24
    radius: 12
    color: Qt.rgba(0, 0, 0, 0.5)
    border.width: speaking ? 1.5 : 1.0
    border.color: speaking ? Qt.rgba(CallColors.accept.r, CallColors.accept.g, CallColors.accept.b, 0.8)
                           : Qt.rgba(1, 1, 1, 0.12)

    Row {
        id: content
        x: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 5

        AppIcon {
            objectName: "tagScreenMark"
            visible: tag.screen
            anchors.verticalCenter: parent.verticalCenter
            name: "monitor"
            size: 12
            color: CallColors.ink
        }
        Rectangle {
            objectName: "tagSpeakingDot"
            visible: !tag.screen && tag.speaking
            anchors.verticalCenter: parent.verticalCenter
            width: 6
            height: 6
            radius: 3
            color: CallColors.accept
        }
        Text {
            objectName: "tagLabel"
            anchors.verticalCenter: parent.verticalCenter
            text: tag.label
            textFormat: Text.PlainText
            color: CallColors.ink
            font.family: AppTheme.fontFamily
            font.pixelSize: AppTheme.scaled(11)
            font.weight: tag.speaking ? Font.Bold : Font.Medium
        }
    }
}
