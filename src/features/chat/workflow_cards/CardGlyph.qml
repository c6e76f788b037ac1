import QtQuick
import Kestrovane.Widgets

// One icon of the cards, by its font character (the card's model maps the names); nothing without
// the icon font.
Text {
    property string glyph
    property real size: 16

    width: size
    height: size
    text: Kit.iconFontAvailable ? glyph : ""
    font.family: Kit.iconFontFamily
    font.pixelSize: size
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    textFormat: Text.PlainText
}
