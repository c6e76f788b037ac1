import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets

// An icon button of the composer and its toolbar, with its tooltip. Without an action it is disabled.
MouseArea {
    id: button

    property string icon
    property string tip
    property real iconSize: 22
    property color tint: AppTheme.textSecondary
    property var action: null

    signal triggered()

    implicitWidth: iconSize > 20 ? 42 : 40
    implicitHeight: implicitWidth
    enabled: action !== null
    hoverEnabled: true
    cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
    onClicked: trigger()

    function trigger() {
        if (button.action !== null)
            button.action.call(button)
        triggered()
    }

    Rectangle {
        anchors.fill: parent
        anchors.margins: 2
        radius: width / 2
        color: button.containsMouse && button.enabled ? AppTheme.alpha(AppTheme.textPrimary, 0.06) : "transparent"
    }
    AppIcon {
        anchors.centerIn: parent
        name: button.icon
        size: button.iconSize
        color: button.tint
        opacity: button.enabled ? 1 : 0.38
    }
    FocusableArea {
        anchors.fill: parent
        anchors.margins: 2
        radius: width / 2
        name: button.tip
        onActivated: button.trigger()
    }
    AppToolTip {
        visible: button.containsMouse && button.tip !== ""
        text: button.tip
    }
}
