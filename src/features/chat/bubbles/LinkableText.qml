import QtQuick
import Kestrovane.Theme
import Kestrovane.Chat

// A message text with its links and mentions: links open outside (http and https only), mentions
// report their name, "@all" is bold and never tappable. Parsed once per content (ChatText).
// Read-only but selectable with the mouse: a drag that starts on the text selects it (and keeps the
// press, so the row's swipe does not start); a touch drag is left to the swipe. A click does not take
// the keyboard from the composer; a selection does, so that Ctrl+C copies it.
TextEdit {
    id: text

    property string content
    property color textColor: AppTheme.textPrimary
    property RoomRowActions actions
    property real fontSize: AppTheme.bodyLarge.size
    // An "html" body: through the allowlist filter instead, its links opened as they are.
    property bool formatted: false

    text: formatted ? ChatText.htmlBody(content, ChatColors.link) : ChatText.messageHtml(content, AppTheme.dark, fontSize)
    textFormat: TextEdit.RichText
    wrapMode: TextEdit.Wrap
    readOnly: true
    selectByMouse: true
    activeFocusOnPress: false
    color: textColor
    selectionColor: AppTheme.alpha(AppTheme.brand, 0.35)
    selectedTextColor: textColor
    font.family: AppTheme.fontFamily
    font.pixelSize: fontSize
    onSelectedTextChanged: if (selectedText !== "" && !activeFocus) forceActiveFocus(Qt.MouseFocusReason)
    // A list row that goes to another message keeps no selection of the last one's text.
    onContentChanged: deselect()

    // The pointer is over the text (the row around it does not hear of it by itself).
    readonly property bool pointerOver: hover.hovered

    HoverHandler {
        id: hover
        cursorShape: text.hoveredLink !== "" ? Qt.PointingHandCursor : Qt.IBeamCursor
    }

    // The message row holding the text, if any: a Ctrl+click on the text then selects the message, as
    // on the row's margin (the text keeps the press from the row's own handler), and follows no link.
    property MessageRow row

    TapHandler {
        objectName: "textSelectTap"
        acceptedButtons: Qt.LeftButton
        acceptedModifiers: Qt.ControlModifier
        enabled: text.row !== null
        onTapped: text.row.toggleSelected()
    }

    // Links open on a left tap only: a right-click reaches the row, whose menu offers the link's own.
    TapHandler {
        acceptedButtons: Qt.LeftButton
        acceptedModifiers: text.row !== null ? Qt.NoModifier : Qt.KeyboardModifierMask
        onTapped: (point) => {
            const link = text.linkAt(point.position.x, point.position.y)
            if (link === "")
                return
            const name = text.formatted ? "" : ChatText.mentionName(link)
            if (name !== "") {
                if (text.actions)
                    text.actions.mentionTapped(name)
            } else {
                ChatText.openLink(link)
            }
        }
    }
}
