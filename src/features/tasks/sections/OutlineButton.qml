import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Tasks

// A button of the task sections: filled in `tone` when `filled`, else outlined with its text in `tone`;
// `spinning` shows the spinner in place of the label, `icon` an icon before it.
Button {
    id: button

    property color tone: TaskColors.accent
    property bool filled: false
    property bool spinning: false
    property string iconName: ""
    readonly property color ink: filled ? "white" : tone

    implicitHeight: 40
    leftPadding: 16
    rightPadding: 16
    opacity: enabled ? 1 : 0.5
    Accessible.name: text

    contentItem: OutlineButtonLabel {
        text: button.text
        iconName: button.iconName
        ink: button.ink
        spinning: button.spinning
    }
    background: Rectangle {
        radius: 10
        color: button.filled ? (button.down ? Qt.darker(button.tone, 1.1) : button.tone)
                             : (button.down || button.hovered ? AppTheme.alpha(button.tone, 0.08) : "transparent")
        border.width: button.filled ? 0 : 1
        border.color: button.filled ? "transparent" : AppTheme.alpha(button.tone, 0.6)
        FocusRing { anchors.fill: parent; anchors.margins: -2; radius: 12; shown: button.visualFocus }
    }
}
