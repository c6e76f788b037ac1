pragma ComponentBehavior: Bound
import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Media
import Kestrovane.Viewers

// The send preview's thumbnails, 54 px, 8 px apart: the one on screen framed in green, the others dimmed;
// each with a small cross that removes it.
Item {
    id: strip

    property SendImagePreview preview

    height: 76

    ListView {
        id: list
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        orientation: ListView.Horizontal
        spacing: 8
        clip: true
        model: strip.preview ? strip.preview.keys : []
        delegate: Item {
            id: thumb
            required property string modelData
            required property int index
            readonly property bool current: strip.preview.index === index
            readonly property bool readable: strip.preview.readable[index] === true
            width: 62
            height: 76
            Rectangle {
                id: frame
                anchors.centerIn: parent
                width: 54
                height: 54
                radius: 8
                color: MediaColors.rail
                opacity: thumb.current ? 1 : 0.55
                border.width: thumb.current ? 2.5 : 0
                border.color: AppTheme.brand
                clip: true
                Behavior on opacity { NumberAnimation { duration: 150 } }
                activeFocusOnTab: true
                Accessible.role: Accessible.Button
                Accessible.name: "Ảnh " + (thumb.index + 1)
                Keys.onReturnPressed: strip.preview.index = thumb.index
                Image {
                    anchors.fill: parent
                    anchors.margins: thumb.current ? 2.5 : 0
                    source: thumb.readable ? "image://kvpreview/" + thumb.modelData : ""
                    sourceSize.width: 108
                    sourceSize.height: 108
                    fillMode: Image.PreserveAspectCrop
                    asynchronous: true
                }
                AppIcon { anchors.centerIn: parent; visible: !thumb.readable; name: "image-broken"; size: 24; color: MediaColors.ink }
                MouseArea { anchors.fill: parent; onClicked: strip.preview.index = thumb.index }
            }
            ViewerButton {
                objectName: "thumbRemove"
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.topMargin: 4
                width: 22
                height: 22
                iconSize: 14
                filled: true
                icon: "close"
                tip: "Bỏ ảnh"
                onClicked: strip.preview.remove(thumb.index)
            }
        }
    }
}
