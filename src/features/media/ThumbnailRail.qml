pragma ComponentBehavior: Bound
import QtQuick
import Kestrovane.Widgets
import Kestrovane.Media
import Kestrovane.Theme

// The 150-pixel column of thumbnails on the right, grouped under day labels; the shown one is framed in
// green and kept centred when the shown item changes.
Rectangle {
    id: rail

    property MediaViewerState viewer

    // Scrolls the shown item's row into view: far rows by the estimate first (rows are built lazily),
    // then centred once the row exists.
    function reveal() {
        if (!visible || !viewer || viewer.count === 0)
            return
        const row = viewer.railRowOfIndex()
        if (row < 0)
            return
        const target = viewer.estimateRailOffset() - list.height / 2 + 67
        const maxY = Math.max(0, list.contentHeight - list.height)
        list.contentY = Math.max(0, Math.min(target, maxY)) + list.originY
        centreLater.row = row
        centreLater.restart()
    }

    width: 150
    color: MediaColors.rail

    Timer {
        id: centreLater
        property int row: -1
        interval: 0
        onTriggered: list.positionViewAtIndex(row, ListView.Center)
    }

    ListView {
        id: list
        objectName: "railList"
        anchors.fill: parent
        topMargin: 10
        bottomMargin: 10
        clip: true
        model: rail.viewer ? rail.viewer.railRows : []
        boundsBehavior: Flickable.StopAtBounds
        delegate: Item {
            id: row
            required property var modelData
            readonly property bool isHeader: modelData.itemIndex < 0
            width: 150
            height: isHeader ? 34 : 134

            Text {
                visible: row.isHeader
                anchors { left: parent.left; leftMargin: 14; right: parent.right; rightMargin: 12; bottom: parent.bottom; bottomMargin: 6 }
                text: row.modelData.header
                textFormat: Text.PlainText
                color: MediaColors.ink
                opacity: 0.6
                font.pixelSize: AppTheme.labelMedium.size
                font.weight: Font.DemiBold
            }
            Rectangle {
                id: thumb
                objectName: "railThumb"
                visible: !row.isHeader
                readonly property bool selected: rail.viewer !== null && rail.viewer.index === row.modelData.itemIndex
                x: 12
                y: 4
                width: 126
                height: 126
                radius: 8
                color: "transparent"
                border.width: 2.5
                border.color: selected ? MediaColors.selected : "transparent"

                Rectangle {
                    anchors.fill: parent
                    anchors.margins: 2.5
                    radius: 6
                    color: MediaColors.thumbGround
                    clip: true
                    RemoteImage {
                        anchors.fill: parent
                        visible: !row.isHeader && !row.modelData.isVideo
                        url: !row.isHeader && !row.modelData.isVideo ? row.modelData.url : ""
                        fillMode: Image.PreserveAspectCrop
                        compact: true
                    }
                    VideoPoster {
                        anchors.fill: parent
                        visible: !row.isHeader && row.modelData.isVideo === true
                        url: !row.isHeader && row.modelData.isVideo === true ? row.modelData.url : ""
                        decodeWidth: 260
                    }
                    // The play mark shows before the poster arrives.
                    Rectangle {
                        visible: row.modelData.isVideo === true
                        anchors.centerIn: parent
                        width: 30; height: 30; radius: 15
                        color: MediaColors.black
                        opacity: 0.5
                    }
                    AppIcon {
                        visible: row.modelData.isVideo === true
                        anchors.centerIn: parent
                        name: "play"; size: 20; color: MediaColors.ink
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: rail.viewer.gotoIndex(row.modelData.itemIndex)
                }
            }
        }
    }
}
