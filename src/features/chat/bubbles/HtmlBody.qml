import QtQuick
import Kestrovane.Theme
import Kestrovane.Chat

// An "html" body, through the allowlist filter; its links open like text links, and its text is
// selectable like a text body's.
Item {
    id: body
    readonly property BubbleBodyLoader host: parent as BubbleBodyLoader

    implicitWidth: label.implicitWidth + 20
    width: host ? host.width : 0
    implicitHeight: label.height + 6
    height: implicitHeight

    // Selectable like a text body (LinkableText).
    TextEdit {
        id: label
        objectName: "messageHtml"
        x: 10
        y: 4
        width: Math.min(implicitWidth, body.host ? body.host.maxWidth - 20 : 0)
        text: body.host && body.host.row ? ChatText.htmlBody(body.host.row.message.content, ChatColors.link) : ""
        textFormat: TextEdit.RichText
        wrapMode: TextEdit.Wrap
        readOnly: true
        selectByMouse: true
        activeFocusOnPress: false
        color: body.host ? body.host.textColor : AppTheme.textPrimary
        selectionColor: AppTheme.alpha(AppTheme.brand, 0.35)
        selectedTextColor: color
        font.family: AppTheme.fontFamily
        font.pixelSize: AppTheme.bodyLarge.size
        onSelectedTextChanged: if (selectedText !== "" && !activeFocus) forceActiveFocus(Qt.MouseFocusReason)
        HoverHandler {
            cursorShape: label.hoveredLink !== "" ? Qt.PointingHandCursor : Qt.IBeamCursor
            // The row around the text does not hear of the pointer over it by itself.
            onHoveredChanged: if (body.host && body.host.row) body.host.row.textHovered = hovered
        }
        // A Ctrl+click selects the message, as on the row's margin (LinkableText).
        TapHandler {
            acceptedButtons: Qt.LeftButton
            acceptedModifiers: Qt.ControlModifier
            enabled: body.host !== null && body.host.row !== null
            onTapped: body.host.row.toggleSelected()
        }
        // Links open on a left tap only: a right-click reaches the row's menus.
        TapHandler {
            acceptedButtons: Qt.LeftButton
            acceptedModifiers: Qt.NoModifier
            onTapped: (point) => {
                const link = label.linkAt(point.position.x, point.position.y)
                if (link !== "")
                    ChatText.openLink(link)
            }
        }
    }
}
