import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Auth

// One icon of the login page and the account menu, by name (see AuthGlyphs).
Text {
    property string name
    property real size: 20

    width: size
    height: size
    text: AuthGlyphs.icon(name)
    font.family: Kit.iconFontAvailable ? Kit.iconFontFamily : AppTheme.fontFamily
    font.pixelSize: Kit.iconFontAvailable ? size : Math.round(size * 0.75) // fixed: icon
    font.weight: Kit.iconFontAvailable ? Font.Normal : Font.Bold
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    textFormat: Text.PlainText
}
