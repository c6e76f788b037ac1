import QtQuick
import Kestrovane.Theme
import Kestrovane.Chat

// A message text with its links and mentions: links open outside (http and https only), mentions
// report their name, "@all" is bold and never tappable. Parsed once per content (ChatText).
Text {
    id: text

    property string content
    property color textColor: AppTheme.textPrimary
    property RoomRowActions actions
    property real fontSize: 15

    text: ChatText.messageHtml(content, AppTheme.dark, fontSize)
    textFormat: Text.RichText
    wrapMode: Text.Wrap
    color: textColor
    linkColor: ChatColors.link
    font.family: AppTheme.fontFamily
    font.pixelSize: fontSize

    HoverHandler {
        cursorShape: text.hoveredLink !== "" ? Qt.PointingHandCursor : Qt.IBeamCursor
    }

    // Links open on a left tap only: a right-click reaches the row, whose menu offers the link's own.
    TapHandler {
        acceptedButtons: Qt.LeftButton
        onTapped: (point) => {
            const link = text.linkAt(point.position.x, point.position.y)
            if (link === "")
                return
            const name = ChatText.mentionName(link)
            if (name !== "") {
                if (text.actions)
                    text.actions.mentionTapped(name)
            } else {
                ChatText.openLink(link)
            }
        }
    }
}
