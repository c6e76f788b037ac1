import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kestrovane.Theme
import Kestrovane.Widgets

// A small button of the documents page: an icon and a label, a visible focus ring, Enter and Space.
AbstractButton {
    id: button

    property string iconName
    property string label
    property string accessibleName: label
    property bool danger: false
    property bool filled: false
    readonly property color ink: filled ? AppTheme.onBrand : danger ? AppTheme.danger : AppTheme.textPrimary

    focusPolicy: Qt.StrongFocus
    implicitHeight: 40
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    leftPadding: label.length > 0 ? 14 : 8
    rightPadding: leftPadding
    opacity: enabled ? 1 : 0.45
    Accessible.name: accessibleName
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    contentItem: RowLayout {
        spacing: 6
        AppIcon { visible: button.iconName.length > 0; name: button.iconName; size: 20; color: button.ink }
        AppText {
            visible: button.label.length > 0
            font.weight: Font.Bold
            color: button.ink
            text: button.label
        }
    }
    background: Rectangle {
        radius: 20
        color: button.filled ? AppTheme.brand
             : button.hovered ? AppTheme.alpha(AppTheme.textPrimary, 0.06) : "transparent"
        border.width: button.visualFocus ? 2 : 0
        border.color: button.filled ? AppTheme.textPrimary : AppTheme.brand
    }
}
