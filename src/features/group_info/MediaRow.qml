import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Theme
import Kestrovane.Widgets

// One row of the media card: a rounded tile with an icon, the title, a count pill once known (count
// below 0: none) and a chevron.
AbstractButton {
    id: row

    property string glyph
    property int count: -1

    implicitHeight: 56
    Accessible.name: text

    background: Rectangle {
        color: row.hovered ? AppTheme.alpha(AppTheme.textPrimary, 0.04) : "transparent"
        border.width: row.visualFocus ? 2 : 0
        border.color: AppTheme.brand
    }
    Item {
        anchors.fill: parent
        Rectangle {
            id: tile
            x: 14
            anchors.verticalCenter: parent.verticalCenter
            width: 38
            height: 38
            radius: 10
            color: AppTokens.brandTint
            AppIcon { anchors.centerIn: parent; name: row.glyph; size: 20; color: AppTheme.brand }
        }
        AppText {
            anchors.left: tile.right
            anchors.leftMargin: 12
            anchors.right: pill.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            role: AppTheme.bodyLarge
            elide: Text.ElideRight
            text: row.text
        }
        Rectangle {
            id: pill
            visible: row.count >= 0
            anchors.right: chevron.left
            anchors.rightMargin: 6
            anchors.verticalCenter: parent.verticalCenter
            width: visible ? countText.implicitWidth + 16 : 0
            height: 22
            radius: 11
            color: AppTheme.surfaceContainerHigh
            AppText {
                id: countText
                objectName: "mediaRowCount"
                anchors.centerIn: parent
                role: AppTheme.labelMedium
                text: String(row.count)
            }
        }
        AppIcon {
            id: chevron
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            name: "chevron-right"
            size: 20
            color: AppTheme.textSecondary
        }
    }
}
