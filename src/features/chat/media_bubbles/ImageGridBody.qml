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
    readonly property real gridWidth: MediaBubbles.maxWidth(Window.width, true)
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

                Rectangle {
                    anchors.fill: parent
                    visible: image.status !== Image.Ready
                    color: image.status === Image.Error ? AppTheme.surfaceContainerLow : AppTheme.surfaceContainerHigh
                    LoadingView { anchors.centerIn: parent; scale: 20 / 36; visible: image.status === Image.Loading }
                    AppIcon { anchors.centerIn: parent; visible: image.status === Image.Error; name: "image"; size: 24; color: AppTheme.onSurfaceVariant }
                }
                Image {
                    id: image
                    anchors.fill: parent
                    source: MediaBubbles.imageUrl(body.urls[cell.index])
                    sourceSize.width: body.decode
                    fillMode: Image.PreserveAspectCrop
                    asynchronous: true
                }
                Rectangle {
                    objectName: "gridCover"
                    anchors.fill: parent
                    visible: cell.covered
                    color: AppTheme.alpha(ChatColors.mediaInk, 0.54)
                    Text {
                        anchors.centerIn: parent
                        text: "+" + body.overflow
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 20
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
    }
}
