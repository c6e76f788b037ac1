import QtQuick
import Kestrovane.Widgets
import Kestrovane.Chat

// The large thumbs-up of a message that is only "👍": no box, no time, no chips.
Item {
    objectName: "thumbsUp"
    implicitWidth: 46
    implicitHeight: 46
    width: implicitWidth
    height: implicitHeight
    AppIcon {
        anchors.centerIn: parent
        name: "thumb-up"
        size: 42
        color: ChatColors.accent
    }
}
