import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Theme
import Kestrovane.Widgets

// A button of the calendar screens: a round icon button (`round`, with `tooltip` as its accessible
// name), an outlined or a filled text button with an optional leading icon. Reached with Tab, ringed
// while it has the keyboard focus.
AbstractButton {
    id: button

    property string iconName
    property string tooltip
    property bool round: false
    property bool filled: false
    property bool outlined: false
    property color tint: CalendarKit.accent

    focusPolicy: Qt.StrongFocus
    // Enter presses it as Space does.
    Keys.onReturnPressed: button.clicked()
    Keys.onEnterPressed: button.clicked()
    hoverEnabled: true
    Accessible.name: round ? tooltip : text
    implicitHeight: round ? 32 : 36
    implicitWidth: round ? 32 : implicitContentWidth + leftPadding + rightPadding
    horizontalPadding: round ? 6 : 12
    verticalPadding: 0

    contentItem: Row {
        spacing: 6
        Text {
            visible: button.iconName !== ""
            anchors.verticalCenter: parent.verticalCenter
            width: button.round ? 20 : implicitWidth
            horizontalAlignment: Text.AlignHCenter
            text: CalendarKit.icon(button.iconName)
            textFormat: Text.PlainText
            font.family: Kit.iconFontAvailable ? Kit.iconFontFamily : AppTheme.fontFamily
            font.pixelSize: button.round ? 20 : 18 // fixed: icon
            color: button.filled ? "white" : button.round ? AppTheme.textPrimary : button.tint
        }
        AppText {
            visible: button.text !== ""
            anchors.verticalCenter: parent.verticalCenter
            text: button.text
            textFormat: Text.PlainText
            font.weight: Font.DemiBold
            color: button.filled ? "white" : button.tint
        }
    }
    background: Rectangle {
        radius: button.round ? width / 2 : 10
        color: button.filled ? (button.enabled ? button.tint : AppTheme.alpha(button.tint, 0.4))
             : button.hovered ? AppTheme.alpha(AppTheme.textPrimary, 0.06) : "transparent"
        border.width: button.visualFocus ? 2 : button.outlined ? 1 : 0
        border.color: button.visualFocus ? AppTheme.brand : AppTheme.alpha(button.tint, 0.6)
    }
    AppToolTip {
        visible: button.hovered && button.tooltip !== ""
        text: button.tooltip
    }
}
