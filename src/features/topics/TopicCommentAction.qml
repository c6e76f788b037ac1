import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets

// A small action under a comment: icon and label in one colour, reachable by keyboard.
Item {
    id: action

    property string icon
    property string label
    property color tint: AppTheme.textSecondary
    signal activated()

    implicitWidth: row.implicitWidth
    implicitHeight: 22

    Row {
        id: row
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4
        AppIcon { name: action.icon; size: 13; color: action.tint; anchors.verticalCenter: parent.verticalCenter }
        Text {
            text: action.label
            textFormat: Text.PlainText
            font.family: AppTheme.fontFamily
            font.pixelSize: AppTheme.scaled(11)
            font.weight: Font.DemiBold
            color: action.tint
            anchors.verticalCenter: parent.verticalCenter
        }
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: action.activated()
    }
    FocusableArea {
        anchors.fill: parent
        name: action.label
        radius: 4
        onActivated: action.activated()
    }
}
