import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.App
import Kestrovane.Theme
import Kestrovane.Widgets

// A round icon button of the top bar (search, bell): 40 × 40 at least, a faint background on hover.
Item {
    id: button

    property string icon
    property string tooltip
    property bool hovered: mouse.containsMouse
    signal clicked()

    implicitWidth: 40
    implicitHeight: 40

    Rectangle {
        anchors.fill: parent
        radius: 999
        color: button.hovered ? AppTheme.alpha(AppTheme.textPrimary, 0.06) : "transparent"
        Behavior on color { ColorAnimation { duration: 140 } }
    }
    FrameIcon {
        anchors.centerIn: parent
        name: button.icon
        size: 22
        color: AppTheme.onSurfaceVariant
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: button.clicked()
    }
    FocusableArea {
        objectName: "keyArea"
        anchors.fill: parent
        radius: height / 2
        name: button.tooltip
        onActivated: button.clicked()
    }
    // Off while what the button opened is showing (the bell's dropdown).
    property bool tooltipSuppressed: false
    AppToolTip {
        visible: button.hovered && button.tooltip !== "" && !button.tooltipSuppressed
        text: button.tooltip
    }
}
