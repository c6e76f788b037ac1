pragma ComponentBehavior: Bound
import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Media
import Kestrovane.Viewers

// The picture editor over its host: rotate by quarter turns, crop to a dragged rectangle, draw with a
// pen in a few colours, undo. "Xong" gives PNG bytes (`done`); closing gives nothing.
Item {
    id: page

    signal done(var bytes)

    property int mode: 0 // 0 pen, 1 crop
    property rect cropRect: Qt.rect(0, 0, 0, 0)

    objectName: "imageEditorPage"
    visible: false

    function open(bytes) {
        if (!editorState.load(bytes))
            return
        cropRect = Qt.rect(0, 0, 0, 0)
        visible = true
        forceActiveFocus()
    }
    function cancel() { visible = false }
    function finish() {
        visible = false
        page.done(editorState.finish())
    }

    Keys.onEscapePressed: page.cancel()

    ImageEditorState { id: editorState }

    MouseArea { anchors.fill: parent; acceptedButtons: Qt.AllButtons }
    Rectangle { anchors.fill: parent; color: MediaColors.black }

    Row {
        id: topRow
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 8
        height: 44
        spacing: 6
        ViewerButton { icon: "close"; tip: "Đóng"; onClicked: page.cancel() }
        ViewerButton { icon: "rotate-left"; tip: "Xoay trái"; onClicked: editorState.rotate(-1) }
        ViewerButton { icon: "rotate-right"; tip: "Xoay phải"; onClicked: editorState.rotate(1) }
        ViewerButton { icon: "crop"; tip: "Cắt ảnh"; filled: page.mode === 1; onClicked: page.mode = 1 }
        ViewerButton { icon: "brush"; tip: "Bút vẽ"; filled: page.mode === 0; onClicked: page.mode = 0 }
        ViewerButton { icon: "undo"; tip: "Hoàn tác"; enabled: editorState.canUndo; onClicked: editorState.undo() }
        ViewerButton {
            icon: "check"
            tip: "Áp dụng cắt"
            visible: page.mode === 1 && page.cropRect.width > 4 && page.cropRect.height > 4
            onClicked: {
                const r = canvas.pictureRect
                editorState.crop(Qt.rect((page.cropRect.x - r.x) / r.width, (page.cropRect.y - r.y) / r.height,
                                         page.cropRect.width / r.width, page.cropRect.height / r.height))
                page.cropRect = Qt.rect(0, 0, 0, 0)
            }
        }
    }
    Rectangle {
        objectName: "editorDone"
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 10
        width: 72
        height: 40
        radius: 20
        color: AppTheme.brand
        activeFocusOnTab: true
        border.width: activeFocus ? 2 : 0
        border.color: MediaColors.ink
        Accessible.role: Accessible.Button
        Accessible.name: "Xong"
        Keys.onReturnPressed: page.finish()
        Keys.onSpacePressed: page.finish()
        AppText { anchors.centerIn: parent; text: "Xong"; color: AppTheme.onBrand; font.bold: true }
        MouseArea { anchors.fill: parent; onClicked: page.finish() }
    }

    ImageEditorCanvas {
        id: canvas
        anchors.top: topRow.bottom
        anchors.bottom: colours.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 12
        editor: editorState

        MouseArea {
            anchors.fill: parent
            property point start
            onPressed: mouse => {
                if (page.mode === 0) {
                    editorState.beginStroke(canvas.toPicture(mouse.x, mouse.y))
                } else {
                    start = Qt.point(mouse.x, mouse.y)
                    page.cropRect = Qt.rect(mouse.x, mouse.y, 0, 0)
                }
            }
            onPositionChanged: mouse => {
                if (page.mode === 0) {
                    editorState.strokeTo(canvas.toPicture(mouse.x, mouse.y))
                } else {
                    page.cropRect = Qt.rect(Math.min(start.x, mouse.x), Math.min(start.y, mouse.y),
                                            Math.abs(mouse.x - start.x), Math.abs(mouse.y - start.y))
                }
            }
            onReleased: if (page.mode === 0) editorState.endStroke()
        }
        Rectangle {
            visible: page.mode === 1 && page.cropRect.width > 0
            x: page.cropRect.x
            y: page.cropRect.y
            width: page.cropRect.width
            height: page.cropRect.height
            color: "transparent"
            border.width: 2
            border.color: MediaColors.ink
        }
    }

    Row {
        id: colours
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 16
        anchors.horizontalCenter: parent.horizontalCenter
        height: 36
        spacing: 12
        visible: page.mode === 0
        Repeater {
            model: editorState.penColors
            delegate: Rectangle {
                id: swatch
                required property color modelData
                width: 32
                height: 32
                radius: 16
                color: modelData
                border.width: editorState.penColor === modelData || activeFocus ? 3 : 1
                border.color: MediaColors.selected
                activeFocusOnTab: true
                Accessible.role: Accessible.Button
                Accessible.name: "Màu bút"
                Keys.onSpacePressed: editorState.penColor = swatch.modelData
                MouseArea { anchors.fill: parent; onClicked: editorState.penColor = swatch.modelData }
            }
        }
    }
}
