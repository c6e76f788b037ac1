import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets

// One file or link: a green-tinted icon tile, the title, the subtitle and a chevron; hover tints it.
Rectangle {
    id: row

    property string icon
    property string title
    property string subtitle
    property int subtitleLines: 1
    property bool focused: false
    signal clicked()

    implicitHeight: Math.max(68, texts.implicitHeight + 24)
    radius: 12
    color: area.containsMouse ? AppTheme.alpha(AppTheme.brand, 0.06) : AppTheme.surface
    border.width: focused ? AppTheme.focusBorderWidth : 1
    border.color: focused ? AppTheme.brand : AppTheme.outlineVariant
    Accessible.role: Accessible.Button
    Accessible.name: title

    Rectangle {
        id: tile
        anchors.left: parent.left
        anchors.leftMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        width: 44
        height: 44
        radius: 10
        color: AppTokens.brandTint
        AppIcon { anchors.centerIn: parent; name: row.icon; size: 22; color: AppTheme.brand }
    }
    Column {
        id: texts
        anchors.left: tile.right
        anchors.leftMargin: 12
        anchors.right: chevron.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        AppText {
            width: parent.width
            role: AppTheme.titleSmall
            text: row.title
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        AppText {
            width: parent.width
            role: AppTheme.bodySmall
            color: AppTheme.textSecondary
            text: row.subtitle
            textFormat: Text.PlainText
            wrapMode: Text.WrapAnywhere
            elide: Text.ElideRight
            maximumLineCount: row.subtitleLines
        }
    }
    AppIcon {
        id: chevron
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        name: "chevron-right"
        size: 20
        color: AppTheme.textFaint
    }
    MouseArea { id: area; anchors.fill: parent; hoverEnabled: true; onClicked: row.clicked() }
}
