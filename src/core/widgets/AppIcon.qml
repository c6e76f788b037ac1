import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets

// One icon of the shared set, by name ("success", "error", "info", "group", ...), drawn with the
// icon font, or with a plain glyph when that font is not installed.
Text {
    property string name
    property real size: 24

    width: size
    height: size
    text: Kit.icon(name)
    font.family: Kit.iconFontAvailable ? Kit.iconFontFamily : AppTheme.fontFamily
    font.pixelSize: Kit.iconFontAvailable ? size : Math.round(size * 0.75) // fixed: icon
    font.weight: Kit.iconFontAvailable ? Font.Normal : Font.Bold
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    textFormat: Text.PlainText
}
