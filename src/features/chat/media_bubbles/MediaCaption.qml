import QtQuick
import Kestrovane.Theme
import Kestrovane.Chat

// The caption under a picture or a grid: body-large text in the bubble's text colour, selectable when
// the bubble allows it.
TextEdit {
    property color textColor

    objectName: "mediaCaption"
    readOnly: true
    selectByMouse: true
    selectionColor: AppTheme.alpha(AppTheme.brand, 0.35)
    selectedTextColor: textColor
    textFormat: TextEdit.PlainText
    wrapMode: TextEdit.Wrap
    leftPadding: 10
    rightPadding: 10
    topPadding: 6
    bottomPadding: 2
    font.family: AppTheme.fontFamily
    font.pixelSize: AppTheme.scaled(16)
    color: textColor
    activeFocusOnPress: false
    // A selection takes the keyboard (for Ctrl+C); a click leaves it where it is.
    onSelectedTextChanged: if (selectedText !== "" && !activeFocus) forceActiveFocus(Qt.MouseFocusReason)
    // The pointer is over the caption (the row around it does not hear of it by itself).
    readonly property bool pointerOver: hover.hovered
    HoverHandler { id: hover; cursorShape: Qt.IBeamCursor }

    // The message row of the picture: a Ctrl+click on the caption selects the message, as on the row's
    // margin (the caption keeps the press from the row's own handler).
    property MessageRow row
    TapHandler {
        acceptedButtons: Qt.LeftButton
        acceptedModifiers: Qt.ControlModifier
        enabled: parent.row !== null
        onTapped: parent.row.toggleSelected()
    }
}
