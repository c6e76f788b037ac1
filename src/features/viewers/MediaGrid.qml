pragma ComponentBehavior: Bound
import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Media
import Kestrovane.Viewers

// The pictures and videos as square tiles, 4 px apart inside a 12 px margin; pictures decode at tile size.
Item {
    id: grid

    property var items: []
    property int columns: 3
    signal openPicture(string id)
    signal openVideo(string url)

    objectName: "mediaGrid"

    EmptyState {
        anchors.fill: parent
        visible: grid.items.length === 0
        icon: "image"
        title: "Chưa có ảnh hoặc video nào"
    }

    GridView {
        id: view
        objectName: "mediaGridView"
        anchors.fill: parent
        anchors.margins: 12
        visible: grid.items.length > 0
        clip: true
        cellWidth: Math.floor(width / grid.columns)
        cellHeight: cellWidth
        model: grid.items
        keyNavigationEnabled: true
        activeFocusOnTab: true
        delegate: Item {
            id: cell
            required property var modelData
            required property int index
            readonly property bool video: modelData.type === "video"
            width: view.cellWidth
            height: view.cellHeight
            Accessible.role: Accessible.Button
            Accessible.name: video ? "Video " + modelData.fileName : "Ảnh " + modelData.fileName
            function activate() {
                if (cell.video)
                    grid.openVideo(cell.modelData.url)
                else
                    grid.openPicture(cell.modelData.id)
            }
            Keys.onReturnPressed: cell.activate()
            Keys.onSpacePressed: cell.activate()

            Rectangle {
                id: tile
                anchors.fill: parent
                anchors.margins: 2
                radius: 8
                clip: true
                color: cell.video ? MediaColors.rail : AppTheme.surfaceContainerHigh
                border.width: view.activeFocus && view.currentIndex === cell.index ? AppTheme.focusBorderWidth : 0
                border.color: AppTheme.brand
                Image {
                    id: picture
                    anchors.fill: parent
                    visible: !cell.video && status === Image.Ready
                    source: cell.video ? "" : cell.modelData.url
                    sourceSize.width: Math.ceil(tile.width * Screen.devicePixelRatio)
                    sourceSize.height: Math.ceil(tile.height * Screen.devicePixelRatio)
                    fillMode: Image.PreserveAspectCrop
                    asynchronous: true
                    cache: false
                }
                AppIcon {
                    anchors.centerIn: parent
                    visible: !cell.video && picture.status === Image.Error
                    name: "image"
                    size: 28
                    color: AppTheme.textFaint
                }
                AppIcon {
                    anchors.centerIn: parent
                    visible: cell.video
                    name: "play-circle"
                    size: Math.min(48, tile.width / 2)
                    color: MediaColors.ink
                }
                MouseArea { anchors.fill: parent; onClicked: { view.currentIndex = cell.index; cell.activate() } }
            }
        }
    }
}
