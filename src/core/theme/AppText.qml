import QtQuick
import Kestrovane.Theme

// Text in one of the theme's text roles. Plain text unless a caller says otherwise: names, messages
// and titles come from outside and must never be read as markup.
Text {
    property textRole role: AppTheme.bodyMedium

    color: role.color
    font.family: AppTheme.fontFamily
    font.pixelSize: role.size
    font.weight: role.weight
    font.letterSpacing: role.letterSpacing
    lineHeightMode: Text.FixedHeight
    lineHeight: Math.round(role.lineHeightPx)
    textFormat: Text.PlainText
}
