import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets

// One row of a settings card: the icon in a small square tinted with the accent colour, the title,
// the value in grey, a red dot or a count badge, and a chevron (none on a destructive row, whose
// title is red). Mouse, Tab with Enter or Space, all activate it.
Item {
    id: tile

    property string icon
    property color accent: AppTheme.brand
    property string title
    property string subtitle
    property string value
    property bool dot: false
    property string badge
    property bool destructive: false
    property bool divider: false
    signal activated()

    width: parent ? parent.width : 0
    height: subtitle !== "" ? 64 : 56

    Rectangle {
        visible: tile.divider
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.leftMargin: 60
        anchors.right: parent.right
        height: 1
        color: AppTheme.divider
    }
    Rectangle {
        anchors.fill: parent
        anchors.margins: 1
        radius: 8
        color: AppTheme.textPrimary
        opacity: mouse.containsMouse ? 0.04 : 0
    }
    Rectangle {
        id: square
        x: 14
        anchors.verticalCenter: parent.verticalCenter
        width: 34
        height: 34
        radius: 9
        color: Qt.rgba(tile.accent.r, tile.accent.g, tile.accent.b, 0.14)
        AppIcon { anchors.centerIn: parent; name: tile.icon; size: 20; color: tile.accent }
    }
    Column {
        anchors.left: square.right
        anchors.leftMargin: 14
        anchors.right: trailing.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        AppText {
            objectName: "tileTitle"
            width: parent.width
            role: AppTheme.bodyLarge
            color: tile.destructive ? tile.accent : AppTheme.textPrimary
            font.weight: Font.Medium
            elide: Text.ElideRight
            text: tile.title
        }
        AppText {
            objectName: "tileSubtitle"
            visible: tile.subtitle !== ""
            width: parent.width
            font.pixelSize: AppTheme.scaled(12)
            color: AppTheme.textSecondary
            elide: Text.ElideRight
            text: tile.subtitle
        }
    }
    Row {
        id: trailing
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
        AppText {
            objectName: "tileValue"
            visible: tile.value !== ""
            anchors.verticalCenter: parent.verticalCenter
            role: AppTheme.bodyMedium
            color: AppTheme.textSecondary
            text: tile.value
        }
        Rectangle {
            objectName: "tileDot"
            visible: tile.dot
            anchors.verticalCenter: parent.verticalCenter
            width: 8
            height: 8
            radius: 4
            color: AppTheme.danger
        }
        Rectangle {
            objectName: "tileBadge"
            visible: tile.badge !== ""
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(20, badgeText.implicitWidth + 10)
            height: 20
            radius: 10
            color: AppTheme.danger
            AppText {
                id: badgeText
                anchors.centerIn: parent
                role: AppTheme.labelSmall
                color: AppTheme.onError
                font.weight: Font.Bold
                text: tile.badge
            }
        }
        AppIcon {
            visible: !tile.destructive
            anchors.verticalCenter: parent.verticalCenter
            name: "chevron-right"
            size: 20
            color: AppTheme.textFaint
        }
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: tile.activated()
    }
    FocusableArea {
        anchors.fill: parent
        radius: 8
        name: tile.title
        onActivated: tile.activated()
    }
}
