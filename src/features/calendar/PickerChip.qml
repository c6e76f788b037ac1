import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets

// A selectable chip of the calendar's pickers: tinted green with bold text when selected; takes Tab
// focus and answers Enter and Space.
Rectangle {
    id: chip

    property string text
    property bool selected: false
    signal tapped()

    implicitWidth: label.implicitWidth + 24
    implicitHeight: 32
    radius: 16
    color: selected ? AppTheme.alpha(AppTheme.brand, 0.14) : mouse.containsMouse ? AppTheme.alpha(AppTheme.brand, 0.05) : "transparent"
    border.width: 1
    border.color: selected ? AppTheme.brand : AppTheme.border

    Text {
        id: label
        anchors.centerIn: parent
        text: chip.text
        textFormat: Text.PlainText
        color: chip.selected ? AppTheme.brand : AppTheme.textPrimary
        font.family: AppTheme.fontFamily
        font.pixelSize: AppTheme.scaled(13)
        font.weight: chip.selected ? Font.Bold : Font.Normal
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: chip.tapped()
    }
    FocusableArea {
        anchors.fill: parent
        radius: 16
        name: chip.text
        onActivated: chip.tapped()
    }
}
