import QtQuick
import QtQuick.Controls.Basic
import Kestrovane.Theme

// The house on/off switch: the brand colour when on, a quiet track when off, a ring when focused by
// keyboard. Put the label beside it and give it an accessible name.
Switch {
    id: control

    padding: 0
    implicitWidth: 44
    implicitHeight: 28

    indicator: Rectangle {
        anchors.verticalCenter: parent.verticalCenter
        x: control.leftPadding
        width: 40
        height: 24
        radius: 12
        color: control.checked ? AppTheme.brand : AppTheme.surfaceContainerHigh
        border.width: control.visualFocus ? 2 : (control.checked ? 0 : 1)
        border.color: control.visualFocus ? AppTheme.textPrimary : AppTheme.border
        Behavior on color { ColorAnimation { duration: 120 } }
        Rectangle {
            x: control.checked ? parent.width - width - 3 : 3
            anchors.verticalCenter: parent.verticalCenter
            width: 18
            height: 18
            radius: 9
            color: control.checked ? AppTheme.onBrand : AppTheme.surface
            border.width: control.checked ? 0 : 1
            border.color: AppTheme.border
            Behavior on x { NumberAnimation { duration: 120 } }
        }
    }
    contentItem: Item {}
}
