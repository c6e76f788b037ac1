import QtQuick
import Kestrovane.Theme
import Kestrovane.Chat

// A system notice: its text centred in a dark pill.
Item {
    id: pill
    readonly property MessageBubble bubble: parent as MessageBubble

    objectName: "systemPill"
    width: bubble ? bubble.width : 0
    height: box.height + 16

    Rectangle {
        id: box
        anchors.centerIn: parent
        width: Math.min(label.implicitWidth, pill.width - 64 - 24) + 24
        height: label.height + 12
        radius: 14
        color: ChatColors.pill
        Text {
            id: label
            anchors.centerIn: parent
            width: parent.width - 24
            text: pill.bubble && pill.bubble.row ? (pill.bubble.row as MessageRow).message.content : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font.family: AppTheme.fontFamily
            font.pixelSize: AppTheme.scaled(12)
            font.weight: Font.Medium
            color: ChatColors.onPill
        }
    }
}
