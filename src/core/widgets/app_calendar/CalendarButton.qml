import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Theme
import Kestrovane.Widgets

// The buttons of the picker and spinner sheets: "filled" is the accent "Xong" (white text, at least
// 40 high, radius 10); "text" is a flat button in `textColor`.
Button {
    id: button

    property string kind: "text"
    property color textColor: CalendarKit.secondary

    implicitWidth: Math.max(kind === "filled" ? 72 : 56, contentItem.implicitWidth + leftPadding + rightPadding)
    implicitHeight: 40
    leftPadding: 16
    rightPadding: 16

    contentItem: Text {
        text: button.text
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        color: button.kind === "filled" ? "white" : button.textColor
        font.family: AppTheme.fontFamily
        font.pixelSize: AppTheme.scaled(14)
        font.weight: Font.Bold
    }

    Keys.onReturnPressed: button.clicked()
    Keys.onEnterPressed: button.clicked()

    background: Rectangle {
        radius: 10
        color: button.kind === "filled" ? CalendarKit.accent
             : (button.down ? AppTheme.alpha(button.textColor, 0.12) : "transparent")
        opacity: button.enabled ? 1 : 0.4
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            visible: button.kind === "filled" && (button.down || button.hovered)
            color: button.down ? Qt.rgba(0, 0, 0, 0.12) : Qt.rgba(1, 1, 1, 0.08)
        }
        FocusRing { anchors.fill: parent; radius: parent.radius; shown: button.visualFocus }
    }
}
