import QtQuick
import Kestrovane.Chat

// A bubble's file body: the file card of the message (nothing without a file).
Item {
    id: body
    readonly property BubbleBodyLoader host: parent as BubbleBodyLoader
    readonly property var message: host && host.row ? host.row.message : null
    readonly property var file: message ? MediaBubbles.file(message) : ({})
    readonly property bool empty: file.url === undefined

    objectName: "fileBody"
    implicitWidth: empty ? 0 : fileCard.implicitWidth
    implicitHeight: empty ? 0 : fileCard.height
    width: empty ? 0 : (host ? Math.min(host.maxWidth, Math.max(fileCard.implicitWidth, host.width)) : 0)
    height: implicitHeight

    FileCard {
        id: fileCard
        visible: !body.empty
        width: body.width
        message: body.message
        textColor: body.host ? body.host.textColor : ChatColors.otherText
        own: body.host !== null && body.host.row !== null && body.host.row.isMine
    }
}
