import QtQuick
import Kestrovane.Theme
import Kestrovane.Widgets
import Kestrovane.Media
import Kestrovane.Viewers

// The gallery's bar: close ("Đóng"), download ("Tải ảnh xuống", greyed while an action runs) and the
// options menu ("Tùy chọn").
Rectangle {
    id: bar

    property ImageGallery gallery
    property color ink: MediaColors.ink
    signal closeClicked()

    objectName: "galleryTopBar"
    height: 54
    color: "transparent"

    Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: MediaColors.veil }

    ViewerButton {
        objectName: "galleryClose"
        anchors.left: parent.left
        anchors.leftMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        icon: "close"
        tip: "Đóng"
        ink: bar.ink
        onClicked: bar.closeClicked()
    }
    Row {
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 6
        ViewerButton {
            objectName: "galleryDownload"
            icon: "tray-arrow-down"
            tip: "Tải ảnh xuống"
            ink: bar.ink
            enabled: bar.gallery !== null && !bar.gallery.busy
            onClicked: bar.gallery.run("save")
        }
        ViewerButton {
            id: more
            objectName: "galleryMore"
            icon: "dots-vertical"
            tip: "Tùy chọn"
            ink: bar.ink
            onClicked: menu.popupAt(more.x, more.y + more.height)
            ViewerMenu {
                id: menu
                objectName: "galleryMenu"
                entries: bar.gallery ? bar.gallery.barMenu : []
                onChosen: value => bar.gallery.run(value)
            }
        }
    }
}
