import QtQuick
import Kestrovane.Theme

// A small pill with a word ("Hôm nay", "sẽ bỏ") in a colour, filled stronger in the dark theme.
Rectangle {
    id: badge

    property string text
    property color tone: AppTheme.brand

    implicitWidth: label.implicitWidth + 12
    implicitHeight: 18
    radius: 9
    color: AppTheme.alpha(tone, AppTheme.dark ? 0.3 : 0.14)

    Text {
        id: label
        anchors.centerIn: parent
        text: badge.text
        textFormat: Text.PlainText
        color: badge.tone
        font.family: AppTheme.fontFamily
        font.pixelSize: AppTheme.labelSmall.size
        font.weight: Font.Bold
    }
}
