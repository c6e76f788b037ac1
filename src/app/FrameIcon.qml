import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets

// An icon of the frame (rail, bars, menus) from the shared icon font, by name. Names ending in
// "-outline" are the outlined forms. Without the icon font a plain glyph stands in.
Text {
    id: icon

    property string name
    property real size: 20

    readonly property var glyphs: ({
        "chip": [0xF061A, "▣"],
        "chip-outline": [0xF061A, "▢"],
        "forum": [0xF028C, "▤"],
        "forum-outline": [0xF0822, "▭"],
        "check-circle": [0xF05E0, "✔"],
        "check-circle-outline": [0xF05E1, "✓"],
        "file-document": [0xF0219, "▥"],
        "file-document-outline": [0xF09EE, "▯"],
        "calendar-month": [0xF0E17, "▦"],
        "calendar-month-outline": [0xF0E18, "▦"],
        "calendar": [0xF00ED, "▦"],
        "calendar-outline": [0xF0B67, "▦"],
        "creation": [0xF0674, "✦"],
        "creation-outline": [0xF1C2B, "✧"],
        "cog": [0xF0493, "⚙"],
        "cog-outline": [0xF08BB, "⚙"],
        "shield-check": [0xF0565, "◆"],
        "shield-check-outline": [0xF0CC8, "◇"],
        "view-grid": [0xF0570, "▦"],
        "view-grid-outline": [0xF11D9, "▦"],
        "chevron-down": [0xF0140, "⌄"],
        "arrow-left": [0xF004D, "←"],
        "logout": [0xF0343, "⇥"],
        "magnify": [0xF0349, "⌕"],
        "bell": [0xF009A, "△"],
        "bell-outline": [0xF009C, "△"],
        "account-outline": [0xF0013, "○"],
        "home": [0xF02DC, "⌂"],
        "link-off": [0xF0338, "⊘"]
    })
    readonly property var entry: glyphs[name] !== undefined ? glyphs[name] : null

    width: size
    height: size
    text: entry === null ? "" : (Kit.iconFontAvailable ? String.fromCodePoint(entry[0]) : entry[1])
    font.family: Kit.iconFontAvailable ? Kit.iconFontFamily : AppTheme.fontFamily
    font.pixelSize: Kit.iconFontAvailable ? size : Math.round(size * 0.8) // fixed: icon
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    textFormat: Text.PlainText
}
