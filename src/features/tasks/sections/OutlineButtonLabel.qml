import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Tasks

// The centred label of an OutlineButton: its icon and text, or the spinner while it runs.
Item {
    id: label
    property string text
    property string iconName
    property color ink
    property bool spinning: false
    implicitWidth: row.implicitWidth
    implicitHeight: Math.max(row.implicitHeight, 18)
    Row {
        id: row
        anchors.centerIn: parent
        spacing: 6
        visible: !label.spinning
        AppIcon {
            visible: label.iconName !== ""
            name: label.iconName
            size: 16
            color: label.ink
            anchors.verticalCenter: parent.verticalCenter
        }
        AppText {
            anchors.verticalCenter: parent.verticalCenter
            font.pixelSize: AppTheme.scaled(14)
            font.weight: Font.DemiBold
            color: label.ink
            text: label.text
        }
    }
    BtnSpinner {
        anchors.centerIn: parent
        visible: label.spinning
        color: label.ink
    }
}
