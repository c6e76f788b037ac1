import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets

// One row of a chat's action sheet: a rounded 40 × 40 tile holding the icon, then the label.
Item {
    id: row

    property string icon
    property real iconRotation: 0
    property string label
    signal chosen()

    implicitHeight: 56
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: label
    Keys.onReturnPressed: row.chosen()
    Keys.onEnterPressed: row.chosen()
    Keys.onSpacePressed: row.chosen()

    Rectangle {
        anchors.fill: parent
        color: mouse.containsMouse ? AppTheme.alpha(AppTheme.textPrimary, 0.05) : "transparent"
        border.width: row.activeFocus ? AppTheme.focusBorderWidth : 0
        border.color: AppTheme.brand
    }
    Rectangle {
        id: tile
        x: 20
        anchors.verticalCenter: parent.verticalCenter
        width: 40
        height: 40
        radius: 12
        color: AppTheme.surfaceContainerHigh
        AppIcon {
            anchors.centerIn: parent
            name: row.icon
            size: 20
            rotation: row.iconRotation
            color: AppTheme.onSurfaceVariant
        }
    }
    AppText {
        objectName: "groupActionLabel"
        anchors.left: tile.right
        anchors.leftMargin: 14
        anchors.right: parent.right
        anchors.rightMargin: 20
        anchors.verticalCenter: parent.verticalCenter
        font.weight: Font.DemiBold
        maximumLineCount: 1
        elide: Text.ElideRight
        text: row.label
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: row.chosen()
    }
}
