import QtQuick
import Kestrovane.Chat

// An "html" body, through the allowlist filter; its links open like text links, and its text is
// selectable like a text body's (LinkableText, formatted).
Item {
    id: body
    readonly property BubbleBodyLoader host: parent as BubbleBodyLoader

    implicitWidth: label.implicitWidth + 20
    width: host ? host.width : 0
    implicitHeight: label.height + 6
    height: implicitHeight

    LinkableText {
        id: label
        objectName: "messageHtml"
        x: 10
        y: 4
        width: Math.min(implicitWidth, body.host ? body.host.maxWidth - 20 : 0)
        formatted: true
        content: body.host && body.host.row ? body.host.row.message.content : ""
        textColor: body.host ? body.host.textColor : ChatColors.otherText
        actions: body.host && body.host.row ? body.host.row.actions : null
        row: body.host ? body.host.row : null
        onPointerOverChanged: if (body.host && body.host.row) body.host.row.textHovered = pointerOver
    }
}
