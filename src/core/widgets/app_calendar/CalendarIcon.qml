import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets

// An icon of the date controls and input views by name (see CalendarKit.icon).
Text {
    property string name
    property real size: 20

    width: size
    height: size
    text: CalendarKit.icon(name)
    font.family: Kit.iconFontAvailable ? Kit.iconFontFamily : AppTheme.fontFamily
    font.pixelSize: Kit.iconFontAvailable ? size : Math.round(size * 0.8) // fixed: icon
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    textFormat: Text.PlainText
}
