import QtQuick
import Kestrovane.Theme

// The pulsing red dot of a running recording; it pulses only while shown.
Rectangle {
    id: dot
    width: 16
    height: 16
    radius: 8
    color: AppTheme.danger
    Rectangle {
        z: -1
        anchors.centerIn: parent
        width: 22
        height: 22
        radius: 11
        color: AppTheme.alpha(AppTheme.danger, 0.3)
    }
    SequentialAnimation on opacity {
        loops: Animation.Infinite
        running: dot.visible
        NumberAnimation { from: 1.0; to: 0.2; duration: 700 }
        NumberAnimation { from: 0.2; to: 1.0; duration: 700 }
    }
}
