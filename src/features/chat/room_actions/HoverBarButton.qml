import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Theme
import Kestrovane.Widgets

// One 18 px icon button of the hover bar, named by its tooltip.
AbstractButton {
    id: button

    property string iconName
    property string tip
    // False while the button's own popup is open: the tip would lie over it.
    property bool tipShown: true

    width: 30
    height: 30
    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    Accessible.name: tip
    Keys.onReturnPressed: button.clicked()
    Keys.onEnterPressed: button.clicked()
    AppToolTip {
        visible: button.hovered && button.tipShown
        text: button.tip
        delay: 400
    }

    background: Rectangle {
        radius: width / 2
        color: button.hovered ? AppTheme.alpha(AppTheme.textPrimary, 0.08) : "transparent"
        border.width: button.activeFocus ? AppTheme.focusBorderWidth : 0
        border.color: AppTheme.brand
    }
    contentItem: AppIcon {
        name: button.iconName
        size: 18
        color: AppTheme.textPrimary
    }
}
