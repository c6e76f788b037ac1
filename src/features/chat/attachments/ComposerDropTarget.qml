import QtQuick
import Kestrovane.Chat

// The composer's own drop target, always on: files and folders dropped on it go to the room's
// attachments; while something is dragged over it the composer gets a green top border.
DropArea {
    id: target

    required property RoomAttachments attachments

    objectName: "composerDropTarget"
    onDropped: (drop) => target.attachments.dropUrls(drop.urls)

    Rectangle {
        width: parent.width
        height: 2
        color: ChatColors.accent
        opacity: target.containsDrag ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 150 } }
    }
}
