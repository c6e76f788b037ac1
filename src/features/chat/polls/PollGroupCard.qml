import QtQuick
import Kestrovane.Theme

// A rounded card of the poll form stacking its rows.
Rectangle {
    default property alias rows: stack.data

    implicitHeight: stack.implicitHeight
    radius: 12
    color: AppTheme.surfaceContainerLow
    border.width: 1
    border.color: AppTheme.divider

    Column {
        id: stack
        width: parent.width
    }
}
