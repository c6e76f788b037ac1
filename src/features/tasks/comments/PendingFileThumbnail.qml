import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Tasks

// A file waiting to be sent: its picture for an image, else an icon and its name; "Bỏ file" at its corner.
Item {
    id: thumb
    property var file: ({})
    property string imageBase
    property bool removable: true
    signal removeRequested()
    signal opened(url source)

    objectName: "pendingFile"
    width: 84
    height: 84

    Rectangle {
        anchors.fill: parent
        radius: 10
        color: AppTheme.surfaceContainerLow
        border.width: thumb.file.isImage ? 0 : 1
        border.color: AppTheme.outlineVariant
        clip: true
        Image {
            id: picture
            anchors.fill: parent
            visible: thumb.file.isImage === true
            fillMode: Image.PreserveAspectCrop
            asynchronous: true
            sourceSize.width: 168
            sourceSize.height: 168
            source: !thumb.file.isImage ? ""
                  : (thumb.file.path !== "" ? "file://" + thumb.file.path : thumb.imageBase + thumb.file.key)
        }
        Column {
            visible: thumb.file.isImage !== true
            anchors.centerIn: parent
            width: parent.width - 12
            spacing: 4
            AppIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                name: thumb.file.isVideo ? "filmstrip" : thumb.file.isAudio ? "music-note" : "file-document"
                size: 26
                color: TaskColors.accent
            }
            AppText {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WrapAnywhere
                maximumLineCount: 2
                elide: Text.ElideRight
                role: AppTheme.labelSmall
                text: thumb.file.name ?? ""
            }
        }
    }
    // A picture opens full size.
    MouseArea {
        anchors.fill: parent
        enabled: thumb.file.isImage === true
        cursorShape: Qt.PointingHandCursor
        onClicked: thumb.opened(picture.source)
    }
    FocusableArea {
        anchors.fill: parent
        enabled: thumb.file.isImage === true
        name: thumb.file.name ?? ""
        onActivated: thumb.opened(picture.source)
    }
    RoundIconButton {
        objectName: "pendingFileRemove"
        anchors.right: parent.right
        anchors.top: parent.top
        width: 28
        height: 28
        enabled: thumb.removable
        iconName: "close"
        tooltip: "Bỏ file"
        onClicked: thumb.removeRequested()
    }
}
