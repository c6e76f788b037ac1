import QtQuick
import Kestrovane.App
import Kestrovane.Theme
import Kestrovane.Widgets

// One destination of the navigation rail: icon, label and an optional count badge ("5+" above 5).
Item {
    id: item

    property string icon
    property string label
    property int badge: 0
    property bool selected: false
    property bool hovered: false
    signal tapped()

    implicitWidth: 200
    implicitHeight: 44 + 8

    Rectangle {
        id: background
        x: 8
        y: 4
        width: item.width - 16
        height: 44
        radius: 10
        color: item.selected ? AppTheme.brandTint
                             : item.hovered ? (AppTheme.dark ? Qt.rgba(1, 1, 1, 0.07) : AppTheme.surfaceContainerLow)
                                            : "transparent"
        Behavior on color { ColorAnimation { duration: 200; easing.type: Easing.InOutQuad } }

        Row {
            anchors.left: parent.left
            anchors.leftMargin: 12
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8

            FrameIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: item.selected ? item.icon : item.icon + "-outline"
                size: 20
                color: item.selected ? AppTheme.brand : AppTheme.onSurfaceVariant
            }
            AppText {
                objectName: "navLabel"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, parent.width - 28 - (badge.visible ? badge.width + 8 : 0))
                role: AppTheme.bodyMedium
                font.pixelSize: AppTheme.scaled(14)
                font.weight: item.selected ? Font.DemiBold : Font.Normal
                color: item.selected ? AppTheme.brand : AppTheme.textPrimary
                maximumLineCount: 1
                elide: Text.ElideRight
                text: item.label
            }
            CountBadge {
                id: badge
                objectName: "navBadge"
                anchors.verticalCenter: parent.verticalCenter
                count: item.badge
                cap: 5
            }
        }
    }

    MouseArea {
        anchors.fill: background
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onEntered: item.hovered = true
        onExited: item.hovered = false
        onClicked: item.tapped()
    }
    FocusableArea {
        anchors.fill: background
        name: item.badge > 0 ? item.label + ", " + item.badge + " chưa đọc" : item.label
        onActivated: item.tapped()
    }
}
