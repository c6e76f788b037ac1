import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets

// One labelled row of the properties card: a 120 px label column (icon and muted label), 8 px, then the
// value. When `tappable`, a click or Enter/Space on the value runs `tapped`.
Item {
    id: cell

    property string icon
    property string label
    property bool tappable: false
    default property alias value: valueBox.data
    signal tapped()

    implicitHeight: Math.max(26, valueBox.childrenRect.height)

    Row {
        width: 120
        spacing: 6
        anchors.verticalCenter: parent.verticalCenter
        AppIcon { name: cell.icon; size: 14; color: AppTheme.textSecondary; anchors.verticalCenter: parent.verticalCenter }
        AppText {
            width: 100
            elide: Text.ElideRight
            anchors.verticalCenter: parent.verticalCenter
            color: AppTheme.textSecondary
            text: cell.label
        }
    }
    MouseArea {
        x: 128
        width: parent.width - 128
        height: parent.height
        enabled: cell.tappable
        cursorShape: cell.tappable ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: cell.tapped()
    }
    Item {
        id: valueBox
        x: 128
        width: parent.width - 128
        height: parent.height
    }
    FocusableArea {
        x: 128
        width: parent.width - 128
        height: parent.height
        visible: cell.tappable
        name: cell.label
        onActivated: cell.tapped()
    }
}
