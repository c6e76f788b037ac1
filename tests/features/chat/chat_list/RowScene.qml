import QtQuick
import QtQuick.Window
import Kestrovane.Chat
import Kestrovane.Theme

// One chat row in a narrow window; the test sets its entry.
Window {
    width: 420
    height: 640
    visible: true
    color: AppTheme.pageBackground

    property groupWithPreview entry

    GroupTile {
        id: row
        objectName: "tile"
        y: 20
        width: parent.width
        group: entry
    }
}
