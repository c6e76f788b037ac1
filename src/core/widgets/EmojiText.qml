import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets

// A text with its known emoji drawn as glyphs. Set `plainText`; the text from outside is escaped
// before it is laid out, so it is never read as markup.
AppText {
    property string plainText

    textFormat: Text.StyledText
    text: Kit.emojiStyledText(plainText, font.pixelSize)
    wrapMode: Text.Wrap
    elide: Text.ElideRight
}
