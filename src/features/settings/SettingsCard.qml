import QtQuick
import Kestrovane.Theme

// A rounded card stacking its rows (a row draws the thin divider above itself: `divider: true`).
Rectangle {
    default property alias rows: column.data

    width: parent ? parent.width : 0
    height: column.implicitHeight
    radius: AppTheme.cardRadius
    color: AppTheme.surface
    border.width: 1
    border.color: AppTheme.border

    Column {
        id: column
        width: parent.width
    }
}
