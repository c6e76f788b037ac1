pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Window
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Chat

// Several pictures of one message: up to five cells laid out by their number, the fifth covered with
// "+" and the count left out; each decoded at the grid's width. A tap opens the media window on it.
Item {
    id: body
    readonly property BubbleBodyLoader host: parent as BubbleBodyLoader
    readonly property var message: host && host.row ? host.row.message : null
    readonly property var urls: message ? MediaBubbles.gridUrls(message) : []
    readonly property int count: message ? MediaBubbles.gridCount(message) : 0
    readonly property int overflow: MediaBubbles.gridOverflow(count)
    readonly property string caption: message ? MediaBubbles.gridCaption(message) : ""
    // The media width of the window, within the width the bubble gives (a narrow pane, the side panel open).
    readonly property real gridWidth: Math.min(MediaBubbles.maxWidth(Window.width, true), host ? Math.max(0, host.maxWidth) : Infinity)
    readonly property int decode: MediaBubbles.decodeWidth(gridWidth, Screen.devicePixelRatio)
    readonly property bool empty: urls.length === 0

    objectName: "imageGridBody"
    implicitWidth: empty ? 0 : gridWidth
    implicitHeight: empty ? 0 : grid.height + (captionText.visible ? captionText.height : 0)
    width: implicitWidth
    height: implicitHeight

    Item {
        id: grid
        visible: !body.empty
        width: body.gridWidth
        height: MediaBubbles.gridHeight(body.urls.length, body.gridWidth)
        clip: true

        Repeater {
            model: MediaBubbles.gridCells(body.urls.length, body.gridWidth)
            delegate: Item {
                id: cell
                required property rect modelData
                required property int index
                readonly property bool covered: index === 4 && body.overflow >= 1
                objectName: "gridCell" + index
                x: modelData.x
                y: modelData.y
                width: modelData.width
                height: modelData.height
                clip: true
                Accessible.role: Accessible.Graphic
                Accessible.name: "Ảnh " + (index + 1)

                // The grid's outer corners are rounded (12 px), wherever a cell touches them.
                readonly property bool atLeft: modelData.x < 1
                readonly property bool atTop: modelData.y < 1
                readonly property bool atRight: modelData.x + modelData.width > grid.width - 1
                readonly property bool atBottom: modelData.y + modelData.height > grid.height - 1
                Rectangle {
                    anchors.fill: parent
                    visible: image.status !== CircleImage.Ready
                    color: image.status === CircleImage.Error ? AppTheme.surfaceContainerLow : AppTheme.surfaceContainerHigh
                    LoadingView { anchors.centerIn: parent; scale: 20 / 36; visible: image.status === CircleImage.Loading }
                    AppIcon { anchors.centerIn: parent; visible: image.status === CircleImage.Error; name: "image"; size: 24; color: AppTheme.onSurfaceVariant }
                }
                CircleImage {
                    id: image
                    anchors.fill: parent
                    source: MediaBubbles.imageUrl(body.urls[cell.index])
                    decodeWidth: body.decode
                    topLeftRadius: cell.atLeft && cell.atTop ? 12 : 0
                    topRightRadius: cell.atRight && cell.atTop ? 12 : 0
                    bottomLeftRadius: cell.atLeft && cell.atBottom ? 12 : 0
                    bottomRightRadius: cell.atRight && cell.atBottom ? 12 : 0
                }
                // The cover of the last cell (the grid's bottom right): reaching 12 px past the cell's
                // top and left, which the cell clips, leaves only its bottom right corner rounded.
                Rectangle {
                    objectName: "gridCover"
                    x: -12
                    y: -12
                    width: parent.width + 12
                    height: parent.height + 12
                    radius: 12
                    visible: cell.covered
                    color: AppTheme.alpha(ChatColors.mediaInk, 0.54)
                    Text {
                        x: 12 + (cell.width - width) / 2
                        y: 12 + (cell.height - height) / 2
                        text: "+" + body.overflow
                        textFormat: Text.PlainText
                        font.family: AppTheme.fontFamily
                        font.pixelSize: AppTheme.headlineSmall.size
                        font.bold: true
                        color: ChatColors.onPill
                    }
                }
                TapHandler { onTapped: MediaBubbles.openGridImage(body.message, cell.index) }
            }
        }
    }

    MediaCaption {
        id: captionText
        visible: !body.empty && body.caption !== ""
        y: grid.height
        width: body.width
        text: body.caption
        textColor: body.host ? body.host.textColor : ChatColors.otherText
        row: body.host ? body.host.row : null
        onPointerOverChanged: if (body.host && body.host.row) body.host.row.textHovered = pointerOver
    }
}
