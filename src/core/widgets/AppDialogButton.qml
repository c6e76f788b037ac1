import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Theme

// The dialogs' buttons: "primary" is filled (brand green, or red when destructive), "cancel" is
// outlined with a 1 px hairline side. At least 88 × 44, corner radius 12; the ring shows keyboard focus.
Button {
    id: button

    property string kind: "primary"
    property bool destructive: false
    property color textColor: kind === "primary" ? "white" : AppTheme.textPrimary
    // A cancel button without its own handler closes this dialog with false.
    property AppDialog dialog: null
    // An icon of the shared set before the label (AppIcon's names); none when empty.
    property string iconName: ""

    implicitWidth: Math.max(88, contentItem.implicitWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(44, contentItem.implicitHeight + topPadding + bottomPadding)
    topPadding: 12
    bottomPadding: 12
    leftPadding: 16
    rightPadding: 16

    onClicked: {
        if (kind === "cancel" && dialog)
            dialog.closeWith(false)
    }

    contentItem: DialogButtonContent {
        text: button.text
        iconName: button.iconName
        color: button.enabled ? button.textColor : AppTheme.alpha(button.textColor, 0.5)
    }

    background: Rectangle {
        radius: 12
        color: button.kind !== "primary" ? (button.down ? AppTheme.alpha(AppTheme.brand, 0.08) : "transparent")
             : (button.destructive ? AppTheme.danger : AppTheme.brand)
        opacity: button.kind === "primary" && !button.enabled ? 0.5 : 1
        border.width: button.kind === "primary" ? 0 : 1
        border.color: AppTokens.hairline
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            visible: button.kind === "primary" && (button.down || button.hovered)
            color: button.down ? Qt.rgba(0, 0, 0, 0.12) : Qt.rgba(1, 1, 1, 0.08)
        }
        FocusRing { anchors.fill: parent; anchors.margins: -3; radius: parent.radius + 3; shown: button.visualFocus }
    }
}
