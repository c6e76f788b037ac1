import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets

// One row of the tag picker: an icon, the label on one line and a check mark when checked.
Item {
    id: row

    property string icon
    property color iconColor: AppTheme.onSurfaceVariant
    property string label
    property color labelColor: AppTheme.textPrimary
    property bool checked: false
    signal chosen()

    implicitHeight: 48

    Rectangle {
        anchors.fill: parent
        color: mouse.containsMouse ? AppTheme.alpha(AppTheme.textPrimary, 0.05) : "transparent"
    }
    AppIcon {
        id: glyph
        x: 20
        anchors.verticalCenter: parent.verticalCenter
        name: row.icon
        size: 20
        color: row.iconColor
    }
    AppText {
        objectName: "tagPickerLabel"
        anchors.left: glyph.right
        anchors.leftMargin: 14
        anchors.right: check.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        color: row.labelColor
        font.weight: row.checked ? Font.Bold : Font.Normal
        maximumLineCount: 1
        elide: Text.ElideRight
        text: row.label
    }
    AppIcon {
        id: check
        objectName: "tagPickerCheck"
        visible: row.checked
        anchors.right: parent.right
        anchors.rightMargin: 20
        anchors.verticalCenter: parent.verticalCenter
        name: "check"
        size: 20
        color: AppTheme.brand
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: row.chosen()
    }
}
