import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets

// The app bar's back arrow ("Quay lại"), focusable.
Item {
    id: button

    property string icon: "arrow-left"
    property string tip: "Quay lại"
    signal clicked()

    width: 40
    height: 40
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: tip
    Accessible.onPressAction: button.clicked()
    Keys.onSpacePressed: button.clicked()
    Keys.onReturnPressed: button.clicked()

    Rectangle {
        anchors.fill: parent
        radius: 20
        color: area.containsMouse ? AppTheme.alpha(AppTheme.textPrimary, 0.08) : "transparent"
        border.width: button.activeFocus ? AppTheme.focusBorderWidth : 0
        border.color: AppTheme.brand
    }
    AppIcon { anchors.centerIn: parent; name: button.icon; size: 22; color: AppTheme.textPrimary }
    MouseArea { id: area; anchors.fill: parent; hoverEnabled: true; onClicked: button.clicked() }
    AppToolTip {
        visible: area.containsMouse
        text: button.tip
    }
}
