import QtQuick
import Kestrovane.Theme

// Where the composer goes until it is built: a quiet bar of the composer's height.
Rectangle {
    objectName: "composerPlaceholder"
    implicitHeight: 56
    color: AppTheme.surface
    Rectangle {
        anchors.top: parent.top
        width: parent.width
        height: 1
        color: AppTheme.divider
    }
}
