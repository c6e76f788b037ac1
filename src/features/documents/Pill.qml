import QtQuick
import Kestrovane.Theme

// A small status pill: bold text in its colour on a 12 % tint of it.
Rectangle {
    id: pill

    property string text
    property color ink: AppTheme.brand

    radius: 8
    implicitHeight: 20
    implicitWidth: label.implicitWidth + 12
    color: AppTheme.alpha(ink, 0.12)

    AppText {
        id: label
        anchors.centerIn: parent
        font.pixelSize: AppTheme.labelSmall.size
        font.weight: Font.Bold
        color: pill.ink
        text: pill.text
    }
}
