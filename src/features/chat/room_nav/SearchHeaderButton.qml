import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Theme
import Kestrovane.Widgets

// A 20 px icon button of the search header, named for readers and keyboards by its tooltip.
AbstractButton {
    id: button

    property string iconName
    property string tip

    width: 36
    height: 36
    hoverEnabled: true
    activeFocusOnTab: true
    Accessible.name: tip
    Keys.onReturnPressed: button.clicked()
    Keys.onEnterPressed: button.clicked()
    AppToolTip {
        visible: button.hovered && button.tip !== ""
        text: button.tip
    }

    background: Rectangle {
        radius: width / 2
        color: button.hovered && button.enabled ? AppTheme.alpha(AppTheme.textPrimary, 0.06) : "transparent"
        border.width: button.activeFocus ? AppTheme.focusBorderWidth : 0
        border.color: AppTheme.brand
    }
    contentItem: AppIcon {
        name: button.iconName
        size: 20
        color: button.enabled ? AppTheme.textPrimary : AppTheme.textFaint
    }
}
