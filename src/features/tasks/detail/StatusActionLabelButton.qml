import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Tasks

// A header button of the detail page: 32 px high, the label's icon and the label. Filled in the action
// colour when `primary`, outlined otherwise; `spinning` shows the spinner in place of the label.
Button {
    id: button

    property string label
    property bool primary: true
    property bool spinning: false
    readonly property color tone: TaskColors.action(label, AppTheme.onSurfaceVariant)
    readonly property color ink: primary ? "white" : tone

    objectName: "statusActionButton"
    text: label
    implicitHeight: 32
    leftPadding: 14
    rightPadding: 14
    topPadding: 0
    bottomPadding: 0
    opacity: enabled ? 1 : 0.5

    contentItem: Row {
        spacing: 6
        AppIcon {
            visible: !button.spinning
            name: TaskColors.actionIcon(button.label, true)
            size: 16
            color: button.ink
            anchors.verticalCenter: parent.verticalCenter
        }
        AppText {
            visible: !button.spinning
            anchors.verticalCenter: parent.verticalCenter
            font.pixelSize: AppTheme.scaled(13)
            font.weight: Font.DemiBold
            color: button.ink
            text: button.label
        }
        BtnSpinner {
            visible: button.spinning
            anchors.verticalCenter: parent.verticalCenter
            color: button.ink
        }
    }
    background: Rectangle {
        radius: 16
        color: button.primary ? (button.down ? Qt.darker(button.tone, 1.1) : button.tone)
                              : (button.down ? AppTheme.alpha(button.tone, 0.08) : "transparent")
        border.width: button.primary ? 0 : 1
        border.color: AppTheme.outlineVariant
        FocusRing { anchors.fill: parent; anchors.margins: -2; radius: 18; shown: button.visualFocus }
    }
}
