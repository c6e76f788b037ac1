import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets

// One row of a picker sheet (calendar, duty and leave pickers alike): the leading view, the title over
// an optional subtitle, and a radio dot. The whole row answers a tap, Enter or Space; selected rows are
// tinted green with a thin green border.
Item {
    id: tile

    // The leading view (an icon or a LeavePickerAvatar), given as the tile's child.
    default property alias leading: leadSlot.data
    property string title
    property string subtitle
    property bool selected: false

    signal tapped()

    implicitHeight: 64
    width: parent ? parent.width : implicitWidth
    activeFocusOnTab: true
    Accessible.role: Accessible.RadioButton
    Accessible.name: tile.title
    Accessible.checkable: true
    Accessible.checked: tile.selected
    Accessible.onPressAction: tile.tapped()
    Keys.onReturnPressed: tile.tapped()
    Keys.onEnterPressed: tile.tapped()
    Keys.onSpacePressed: tile.tapped()

    Rectangle {
        id: card
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        anchors.topMargin: 3
        anchors.bottomMargin: 3
        radius: 14
        color: tile.selected ? AppTheme.alpha(AppTheme.brand, 0.12)
                             : mouse.containsMouse ? AppTheme.alpha(AppTheme.brand, 0.05) : "transparent"
        border.width: tile.selected ? 1 : 0
        border.color: AppTheme.alpha(AppTheme.brand, 0.5)
        Behavior on color { ColorAnimation { duration: 200 } }

        Item {
            id: leadSlot
            x: 12
            anchors.verticalCenter: parent.verticalCenter
            width: childrenRect.width
            height: childrenRect.height
        }
        Column {
            anchors.left: leadSlot.right
            anchors.leftMargin: 12
            anchors.right: dot.left
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            Text {
                objectName: "pickerTileTitle"
                width: parent.width
                text: tile.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: tile.selected ? AppTheme.brand : AppTheme.textPrimary
                font.family: AppTheme.fontFamily
                font.pixelSize: AppTheme.scaled(15)
                font.weight: tile.selected ? Font.Bold : Font.DemiBold
            }
            Text {
                width: parent.width
                visible: tile.subtitle !== ""
                text: tile.subtitle
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: tile.selected ? AppTheme.brand : AppTheme.textSecondary
                font.family: AppTheme.fontFamily
                font.pixelSize: AppTheme.bodySmall.size
            }
        }
        // The radio dot: filled green with a white check when selected, an empty grey ring otherwise.
        Rectangle {
            id: dot
            objectName: "pickerRadioDot"
            anchors.right: parent.right
            anchors.rightMargin: 14
            anchors.verticalCenter: parent.verticalCenter
            width: 22
            height: 22
            radius: 11
            color: tile.selected ? AppTheme.brand : "transparent"
            border.width: 1.6
            border.color: tile.selected ? AppTheme.brand : AppTheme.alpha(AppTheme.textSecondary, 0.45)
            Behavior on color { ColorAnimation { duration: 140 } }
            AppIcon {
                anchors.centerIn: parent
                visible: tile.selected
                name: "check"
                size: 15
                color: "white"
            }
        }
        Rectangle {
            objectName: "focusRing"
            anchors.fill: parent
            anchors.margins: -2
            radius: parent.radius + 2
            color: "transparent"
            border.width: 2
            border.color: AppTheme.brand
            visible: tile.activeFocus
        }
    }
    MouseArea {
        id: mouse
        anchors.fill: card
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: {
            tile.forceActiveFocus(Qt.MouseFocusReason)
            tile.tapped()
        }
    }
}
