import QtQuick
import QtQuick.Window
import Kestrovane.Chat

// A video message (or a file that is a video): its tile at the media width; a tap opens the media
// window on it. No file: nothing.
Item {
    id: body
    readonly property BubbleBodyLoader host: parent as BubbleBodyLoader
    readonly property var message: host && host.row ? host.row.message : null
    readonly property var file: message ? MediaBubbles.file(message) : ({})
    readonly property bool empty: file.url === undefined
    // The media width of the window, within the width the bubble gives (a narrow pane, the side panel open).
    readonly property real mediaWidth: Math.min(MediaBubbles.maxWidth(Window.width, false), host ? Math.max(0, host.maxWidth) : Infinity)

    objectName: "videoBody"
    implicitWidth: empty ? 0 : mediaWidth
    implicitHeight: empty ? 0 : tile.height
    width: implicitWidth
    height: implicitHeight

    VideoThumbnail {
        id: tile
        visible: !body.empty
        width: body.mediaWidth
        url: body.empty ? "" : body.file.url
        fileName: body.empty ? "" : body.file.fileName
        onTapped: MediaBubbles.openVideo(body.message)
    }
}
