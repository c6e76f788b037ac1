import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Theme
import Kestrovane.Widgets

// The search box at the top of a picker sheet: a filled, rounded field with a magnifier, drawn from the
// theme in light and dark alike, with the brand colour around it while it has the focus.
TextField {
    id: field

    height: 42
    leftPadding: 38
    rightPadding: 12
    color: AppTheme.textPrimary
    placeholderTextColor: AppTheme.textFaint
    selectByMouse: true
    font.family: AppTheme.fontFamily
    font.pixelSize: AppTheme.bodyMedium.size
    Accessible.name: placeholderText
    background: Rectangle {
        radius: 12
        color: AppTokens.inputFill
        border.width: field.activeFocus ? 2 : 0
        border.color: AppTheme.brand
    }

    AppIcon {
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        name: "search"
        size: 18
        color: AppTheme.textSecondary
    }
}
