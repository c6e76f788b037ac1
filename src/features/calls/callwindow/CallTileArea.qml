pragma ComponentBehavior: Bound
import QtQuick
import Kestrovane.Calls

// The video layout's pictures. Nobody else: the own picture fills the area. One remote person: theirs
// fills it and the own one floats at the top right (104 × 148, 176 × 112 while sharing the screen).
// Two or more: square tiles, own first, 2 columns up to 4 tiles and 3 from 5, 8 apart, inset 8 from
// the top and sides and 92 from the bottom, for the controls.
Flickable {
    id: area

    required property CallWindowViewModel view
    readonly property bool grid: view.tileLayout === CallWindowViewModel.Grid
    readonly property int columns: view.gridColumns
    readonly property real cell: Math.max(0, (width - 16 - (columns - 1) * 8) / columns)
    readonly property int rows: Math.ceil(tileRepeater.count / columns)

    clip: true
    contentWidth: width
    contentHeight: grid ? 8 + rows * cell + Math.max(0, rows - 1) * 8 + 92 : height
    interactive: grid && contentHeight > height
    boundsBehavior: Flickable.StopAtBounds

    Repeater {
        id: tileRepeater
        model: area.view.tiles
        delegate: CallVideoTile {
            required property int index
            readonly property bool inset: area.view.tileLayout === CallWindowViewModel.Inset && local
            view: area.view
            objectName: "videoTile" + index
            framed: inset
            underFloating: area.view.tileLayout === CallWindowViewModel.Inset && !local
            cornerRadius: inset || area.grid ? 16 : 0
            bannerTopMargin: area.grid ? 12 : 56
            bannerRightMargin: area.view.tileLayout === CallWindowViewModel.Inset ? area.view.insetSize.width + 20 : 12
            z: inset ? 1 : 0
            x: area.grid ? 8 + (index % area.columns) * (area.cell + 8)
                         : inset ? area.width - area.view.insetSize.width - 8 : 0
            y: area.grid ? 8 + Math.floor(index / area.columns) * (area.cell + 8) : inset ? 8 : 0
            width: area.grid ? area.cell : inset ? area.view.insetSize.width : area.width
            height: area.grid ? area.cell : inset ? area.view.insetSize.height : area.height
        }
    }
}
