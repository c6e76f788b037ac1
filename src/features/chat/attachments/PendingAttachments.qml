pragma ComponentBehavior: Bound
import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Chat

// What waits in the composer: a scrolling row of image thumbnails (a tap shows one full size, "Bỏ ảnh"
// removes it) and a wrapping row of file chips.
Column {
    id: pending

    required property RoomAttachments attachments
    readonly property ComposerController composer: attachments ? attachments.composer : null

    objectName: "pendingAttachments"
    spacing: 6
    topPadding: visible ? 8 : 0
    leftPadding: 12
    rightPadding: 12
    visible: attachments !== null && (attachments.pendingImageKeys.length > 0 || attachments.pendingFiles.length > 0)

    PastedImagePreview { id: preview }

    ListView {
        id: thumbs
        objectName: "pendingImages"
        visible: count > 0
        width: pending.width - pending.leftPadding - pending.rightPadding
        height: visible ? 92 : 0
        orientation: ListView.Horizontal
        spacing: 10
        clip: true
        topMargin: 8
        model: pending.attachments ? pending.attachments.pendingImageKeys : []
        delegate: Item {
            id: thumb
            required property string modelData
            required property int index
            width: 84
            height: 84
            Rectangle {
                anchors.fill: parent
                radius: 12
                color: AppTheme.surfaceContainerHigh
                clip: true
                AppIcon {
                    anchors.centerIn: parent
                    visible: image.status !== Image.Ready
                    name: "image"
                    size: 28
                    color: AppTheme.textSecondary
                }
                Image {
                    id: image
                    anchors.fill: parent
                    source: "image://kvpasted/" + thumb.modelData
                    sourceSize.width: 168
                    sourceSize.height: 168
                    fillMode: Image.PreserveAspectCrop
                    asynchronous: true
                }
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                activeFocusOnTab: true
                Accessible.role: Accessible.Button
                Accessible.name: "Xem ảnh " + (thumb.index + 1)
                Keys.onReturnPressed: preview.show(image.source)
                onClicked: preview.show(image.source)
                Rectangle {
                    anchors.fill: parent
                    radius: 12
                    color: "transparent"
                    border.width: parent.activeFocus ? AppTheme.focusBorderWidth : 0
                    border.color: AppTheme.brand
                }
            }
            MouseArea {
                id: removeMouse
                objectName: "removeImage"
                x: parent.width - 16
                y: -8
                width: 24
                height: 24
                cursorShape: Qt.PointingHandCursor
                hoverEnabled: true
                activeFocusOnTab: true
                Accessible.role: Accessible.Button
                Accessible.name: "Bỏ ảnh"
                Keys.onReturnPressed: pending.composer.removePendingImage(thumb.index)
                onClicked: pending.composer.removePendingImage(thumb.index)
                AppToolTip {
                    visible: removeMouse.containsMouse
                    text: "Bỏ ảnh"
                }
                Rectangle {
                    anchors.fill: parent
                    radius: width / 2
                    color: AppTheme.textPrimary
                    border.width: parent.activeFocus ? AppTheme.focusBorderWidth : 0
                    border.color: AppTheme.brand
                }
                AppIcon { anchors.centerIn: parent; name: "close"; size: 14; color: AppTheme.surface }
            }
        }
    }

    Flow {
        objectName: "pendingFiles"
        visible: pending.attachments !== null && pending.attachments.pendingFiles.length > 0
        width: pending.width - pending.leftPadding - pending.rightPadding
        spacing: 6
        Repeater {
            model: pending.attachments ? pending.attachments.pendingFiles : []
            delegate: FileChip {
                required property var modelData
                required property int index
                name: modelData.name
                icon: modelData.icon
                onRemoveRequested: pending.composer.removePendingFile(index)
            }
        }
    }
}
