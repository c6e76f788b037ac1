import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets

// A text with its known emoji drawn as glyphs. Set `plainText`; the text from outside is escaped
// before it is laid out, so it is never read as markup. Kept to one line, its line breaks become
// blanks: a styled line break is never cut with an ellipsis, and the line ran past its width.
AppText {
    property string plainText

    textFormat: Text.StyledText
    text: Kit.emojiStyledText(maximumLineCount === 1 ? plainText.replace(/[\r\n]+/g, " ") : plainText, font.pixelSize)
    wrapMode: Text.Wrap
    elide: Text.ElideRight
}
