import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets

// A file of a thread message: icon, name and size; a tap opens it when it has a web address.
Rectangle {
    id: card

    property string icon: "file-outline"
    property string fileName
    property string sizeText
    property bool openable: false
    signal opened()

    objectName: "topicFileCard"
    width: 240
    height: 56
    radius: 12
    color: AppTheme.dark ? AppTheme.surfaceContainerHigh : AppTheme.surface
    border.width: 1
    border.color: AppTheme.divider

    AppIcon {
        id: glyph
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        name: card.icon
        size: 24
        color: AppTheme.brand
    }
    Column {
        anchors.left: glyph.right
        anchors.leftMargin: 10
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        Text {
            width: parent.width
            text: card.fileName
            textFormat: Text.PlainText
            elide: Text.ElideMiddle
            font.family: AppTheme.fontFamily
            font.pixelSize: AppTheme.scaled(13)
            font.weight: Font.DemiBold
            color: AppTheme.textPrimary
        }
        Text {
            text: card.sizeText
            textFormat: Text.PlainText
            font.family: AppTheme.fontFamily
            font.pixelSize: AppTheme.scaled(11)
            color: AppTheme.textSecondary
        }
    }
    MouseArea {
        anchors.fill: parent
        enabled: card.openable
        cursorShape: Qt.PointingHandCursor
        onClicked: card.opened()
    }
    FocusableArea {
        anchors.fill: parent
        enabled: card.openable
        radius: 12
        name: card.fileName
        onActivated: card.opened()
    }
}
