import QtQuick
import Kestrovane.Theme

// A small pill-shaped label: an icon and a text in the chip's colour on its tint.
Rectangle {
    id: chip

    property string glyph
    property string text
    property color tone
    property real tintAlpha: 0.08
    property real maxWidth: 300

    objectName: "cardChip"
    width: Math.min(maxWidth, row.implicitWidth + 20)
    height: row.implicitHeight + 10
    radius: 20
    color: AppTheme.alpha(tone, tintAlpha)

    Row {
        id: row
        x: 10
        y: 5
        spacing: 5
        CardGlyph {
            anchors.verticalCenter: parent.verticalCenter
            glyph: chip.glyph
            size: 12
            color: chip.tone
        }
        Text {
            objectName: "cardChipText"
            width: Math.min(implicitWidth, chip.maxWidth - 37)
            text: chip.text
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.family: AppTheme.fontFamily
            font.pixelSize: AppTheme.scaled(12)
            font.weight: Font.Bold
            color: chip.tone
        }
    }
}
