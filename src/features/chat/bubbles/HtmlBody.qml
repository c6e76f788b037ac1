import QtQuick
import Kestrovane.Theme
import Kestrovane.Chat

// An "html" body, through the allowlist filter; its links open like text links.
Item {
    id: body
    readonly property BubbleBodyLoader host: parent as BubbleBodyLoader

    implicitWidth: label.implicitWidth + 20
    width: host ? host.width : 0
    implicitHeight: label.height + 6
    height: implicitHeight

    Text {
        id: label
        objectName: "messageHtml"
        x: 10
        y: 4
        width: Math.min(implicitWidth, body.host ? body.host.maxWidth - 20 : 0)
        text: body.host && body.host.row ? ChatText.htmlBody(body.host.row.message.content, ChatColors.link) : ""
        textFormat: Text.RichText
        wrapMode: Text.Wrap
        color: body.host ? body.host.textColor : AppTheme.textPrimary
        font.family: AppTheme.fontFamily
        font.pixelSize: 15
        // Links open on a left tap only: a right-click reaches the row's menus.
        TapHandler {
            acceptedButtons: Qt.LeftButton
            onTapped: (point) => {
                const link = label.linkAt(point.position.x, point.position.y)
                if (link !== "")
                    ChatText.openLink(link)
            }
        }
    }
}
