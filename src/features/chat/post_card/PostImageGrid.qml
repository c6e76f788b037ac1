pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Window
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Chat

// A post's pictures: up to four cells laid out by their number, the last covered with "+" and the count
// left out; each decoded at half the window's width. A tap opens the media window on that picture.
Item {
    id: grid

    property var message
    property real maxHeight: 320

    readonly property var urls: message ? PostCards.gridUrls(message) : []
    readonly property int count: message ? PostCards.gridCount(message) : 0
    readonly property int overflow: Math.max(0, count - urls.length)
    readonly property real aspect: PostCards.gridAspect(urls.length)
    readonly property real gridHeight: Math.min(maxHeight, width / aspect)
    readonly property real gridWidth: gridHeight * aspect

    objectName: "postImageGrid"
    height: urls.length === 0 ? 0 : gridHeight

    Item {
        x: (grid.width - width) / 2
        width: grid.gridWidth
        height: grid.gridHeight
        clip: true
        Repeater {
            model: PostCards.gridCells(grid.urls.length, grid.gridWidth, grid.gridHeight)
            delegate: Item {
                id: cell
                required property rect modelData
                required property int index
                readonly property bool covered: index === grid.urls.length - 1 && grid.overflow >= 1
                objectName: "postGridCell" + index
                x: modelData.x
                y: modelData.y
                width: modelData.width
                height: modelData.height
                clip: true
                Accessible.role: Accessible.Graphic
                Accessible.name: "Ảnh " + (index + 1)
                Rectangle {
                    anchors.fill: parent
                    visible: image.status !== Image.Ready
                    color: AppTheme.surfaceContainerHigh
                    AppIcon { anchors.centerIn: parent; visible: image.status === Image.Error; name: "image"; size: 24; color: ChatColors.accent }
                }
                Image {
                    id: image
                    anchors.fill: parent
                    source: MediaBubbles.imageUrl(grid.urls[cell.index])
                    sourceSize.width: PostCards.decodeWidth(Window.width, 0.5, Screen.devicePixelRatio)
                    fillMode: Image.PreserveAspectCrop
                    asynchronous: true
                }
                Rectangle {
                    objectName: "postGridCover"
                    anchors.fill: parent
                    visible: cell.covered
                    color: AppTheme.alpha(ChatColors.mediaInk, 0.54)
                    Text {
                        anchors.centerIn: parent
                        text: "+" + grid.overflow
                        textFormat: Text.PlainText
                        font.family: AppTheme.fontFamily
                        font.pixelSize: AppTheme.headlineSmall.size
                        font.bold: true
                        color: ChatColors.onPill
                    }
                }
                TapHandler { onTapped: MediaBubbles.openGridImage(grid.message, cell.index) }
            }
        }
    }
}
