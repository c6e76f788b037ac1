import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Theme
import Kestrovane.Widgets

// A field of the event form that opens a picker: an icon and the value on one line. Muted while it
// holds nothing chosen; drawn in red, with a thicker border, while its value is wrong. Reached with
// Tab, ringed while it has the keyboard focus, opened with Enter or Space.
AbstractButton {
    id: button

    property string iconName
    property bool muted: false
    property bool error: false
    readonly property color ink: error ? AppTheme.danger : muted ? AppTheme.textSecondary : AppTheme.textPrimary

    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    Accessible.name: text
    implicitHeight: 48
    implicitWidth: 200
    leftPadding: 12
    rightPadding: 12
    Keys.onReturnPressed: button.clicked()
    Keys.onEnterPressed: button.clicked()

    contentItem: Row {
        spacing: 10
        AppIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: button.iconName
            size: 20
            color: button.error ? AppTheme.danger : AppTheme.textSecondary
        }
        AppText {
            objectName: "fieldButtonText"
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 30
            text: button.text
            color: button.ink
            font.weight: button.muted ? Font.Normal : Font.DemiBold
            maximumLineCount: 1
            elide: Text.ElideRight
        }
    }
    background: Rectangle {
        radius: 12
        color: button.hovered ? AppTheme.alpha(AppTheme.textPrimary, 0.04) : AppTheme.surfaceContainerLow
        border.width: button.visualFocus ? 2 : button.error ? 2 : 1
        border.color: button.visualFocus ? AppTheme.brand : button.error ? AppTheme.danger : AppTheme.border
    }
}
