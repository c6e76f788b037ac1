import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets

// One figure: its icon on a tint of its colour, the label in small text and the value in large bold
// text that shrinks to fit.
StatsCard {
    id: card

    required property string label
    required property string value
    required property string icon
    required property color iconColor
    property color valueColor: AppTheme.textPrimary

    padding: 14
    Accessible.role: Accessible.StaticText
    Accessible.name: label + ": " + value

    Row {
        width: parent.width
        spacing: 10
        Rectangle {
            width: 36
            height: 36
            radius: 10
            color: AppTheme.alpha(card.iconColor, 0.12)
            anchors.verticalCenter: parent.verticalCenter
            AppIcon { anchors.centerIn: parent; name: card.icon; size: 20; color: card.iconColor }
        }
        Column {
            width: parent.width - 46
            anchors.verticalCenter: parent.verticalCenter
            Text {
                width: parent.width
                text: card.label
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.family: AppTheme.fontFamily
                font.pixelSize: AppTheme.bodySmall.size
                color: AppTheme.textSecondary
            }
            Text {
                objectName: "statValue"
                width: parent.width
                height: 30
                text: card.value
                textFormat: Text.PlainText
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 12
                font.family: AppTheme.fontFamily
                font.pixelSize: AppTheme.scaled(22)
                font.bold: true
                verticalAlignment: Text.AlignVCenter
                color: card.valueColor
            }
        }
    }
}
